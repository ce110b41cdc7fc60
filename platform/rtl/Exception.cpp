/*
 * Rebuilds the UTF-8 copy whenever the message is set, from FMessage because the parameter is
 * already moved from; what() only returns it.
 */
#include "platform/rtl/Exception.h"

#include <utility>

Exception::Exception(String message) : FMessage(std::move(message)), FWhat(StringToUtf8(FMessage)) {}

Exception::~Exception() = default;

void Exception::SetMessage(String message) {
  FMessage = std::move(message);
  FWhat = StringToUtf8(FMessage);
}

const char* Exception::what() const noexcept { return FWhat.c_str(); }

void AbstractError() { throw EAbstractError(u"抽象エラー"); }
