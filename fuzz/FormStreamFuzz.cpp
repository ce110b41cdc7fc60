// The form-stream reader: a fuzzed stream is read into a form with a label of its own and
// the platform's controls registered for the children it names. A stream that reads is
// written, read into a fresh form and written again; the two writings must be the same bytes.

#include <memory>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace {

void RegisterControls() {
  static const bool registered = [] {
    RegisterComponentClass(TLabel::StaticClass(), [](TComponent* owner) { return new TLabel(owner); });
    RegisterComponentClass(TButton::StaticClass(), [](TComponent* owner) { return new TButton(owner); });
    RegisterComponentClass(TPanel::StaticClass(), [](TComponent* owner) { return new TPanel(owner); });
    return true;
  }();
  (void)registered;
}

using TFormPtr = decltype(MakeComponent<TForm>(nullptr));

// The form read from bytes; none when the reader refuses them with one of its errors.
TFormPtr Read(const std::string& bytes) {
  TMemoryStream stream;
  FillStream(stream, bytes);
  auto form = MakeComponent<TForm>(nullptr);
  auto* label = NewComponent<TLabel>(form.get());
  label->SetName(u"Label1");
  label->SetParent(form.get());
  if (!Accepted<EReadError, EComponentError>([&] { TReader(stream).ReadRootComponent(form.get()); })) return nullptr;
  return form;
}

std::string Written(TForm& form) {
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(&form);
  return StreamBytes(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzPrefix();
  RegisterControls();
  CheckWrittenReadsBack(std::string(reinterpret_cast<const char*>(bytes), size), Read, Written);
  return 0;
}
