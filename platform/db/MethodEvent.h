#pragma once
// The platform's method pointers for the events of datasets, fields and data sources: an
// object and one of its member functions, which can be read, written back and compared, as
// code that takes a handler away and puts it back needs. Two pointers are equal when they
// name the same member function of the same object; a pointer made of any other callable is
// equal only to its own copies.
//
//   dataSet.SetAfterScroll(TDataSetNotifyEvent::Of<&TGrid::Scrolled>(&grid));

#include <functional>
#include <memory>

template <class... Args>
class TMethodEvent {
 public:
  TMethodEvent() = default;
  TMethodEvent(std::nullptr_t) {}

  template <auto Method, class C>
  static TMethodEvent Of(C* object) {
    TMethodEvent event;
    event.FData = object;
    event.FCode = &Thunk<Method, C>;
    return event;
  }
  template <class F>
  static TMethodEvent Of(F function) {
    TMethodEvent event;
    event.FFunction = std::make_shared<std::function<void(Args...)>>(std::move(function));
    return event;
  }

  explicit operator bool() const { return FCode != nullptr || FFunction != nullptr; }
  void operator()(Args... args) const {
    if (FCode != nullptr) {
      FCode(FData, args...);
    } else if (FFunction) {
      (*FFunction)(args...);
    }
  }
  friend bool operator==(const TMethodEvent&, const TMethodEvent&) = default;

 private:
  using TCode = void (*)(void*, Args...);
  template <auto Method, class C>
  static void Thunk(void* data, Args... args) {
    (static_cast<C*>(data)->*Method)(args...);
  }

  void* FData = nullptr;
  TCode FCode = nullptr;
  std::shared_ptr<std::function<void(Args...)>> FFunction;
};
