// The form-stream reader: a fuzzed stream is read into a form with a label of its own and
// the platform's controls registered for the children it names, or, when the input's first
// byte is 1, the rest is read into a string grid on a form (the grid's own properties, its
// cell attributes and its sparse lists). A stream that reads is written, read into a fresh
// component and written again; the two writings must be the same bytes.

#include <memory>
#include <optional>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "screen/grids/ssStringGrid.h"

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

// Whether the reader takes bytes into root, or refuses them with one of its errors.
bool ReadInto(const std::string& bytes, TComponent* root) {
  TMemoryStream stream;
  FillStream(stream, bytes);
  return Accepted<EReadError, EComponentError, EListError>([&] { TReader(stream).ReadRootComponent(root); });
}

std::string Written(TComponent* root) {
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(root);
  return StreamBytes(stream);
}

// The form read from bytes; none when the reader refuses them.
TFormPtr ReadForm(const std::string& bytes) {
  auto form = MakeComponent<TForm>(nullptr);
  auto* label = NewComponent<TLabel>(form.get());
  label->SetName(u"Label1");
  label->SetParent(form.get());
  return ReadInto(bytes, form.get()) ? std::move(form) : nullptr;
}

std::string WrittenForm(TForm& form) { return Written(&form); }

// A string grid on a form of its own.
struct TGridOnForm {
  TFormPtr Form;
  TssStringGrid* Grid;
};

std::optional<TGridOnForm> ReadGrid(const std::string& bytes) {
  TGridOnForm read{MakeComponent<TForm>(nullptr), nullptr};
  read.Grid = NewComponent<TssStringGrid>(read.Form.get());
  read.Grid->SetParent(read.Form.get());
  if (!ReadInto(bytes, read.Grid)) return std::nullopt;
  return read;
}

std::string WrittenGrid(const TGridOnForm& read) { return Written(read.Grid); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzPrefix();
  RegisterControls();
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  if (!input.empty() && input[0] == '\x01') {
    CheckWrittenReadsBack(input.substr(1), ReadGrid, WrittenGrid);
  } else {
    CheckWrittenReadsBack(input, ReadForm, WrittenForm);
  }
  return 0;
}
