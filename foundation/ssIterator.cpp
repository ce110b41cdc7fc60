/*
 * Gives an iterator's operations their default bodies: the two forward steps end in AbstractError,
 * while the other four raise EssIterator with the name of the operation in the message.
 */
#include "foundation/ssIterator.h"

namespace {

constexpr char16_t kNotImplemented[] = u" is not implemented";

[[noreturn]] void RaiseNotImplemented(const char16_t* operation) {
  throw EssIterator(operation + String(kNotImplemented));
}

}  // namespace

bool TssIterator::HasNext() { AbstractError(); }

TObject* TssIterator::Next() { AbstractError(); }

bool TssIterator::hasPrev() { RaiseNotImplemented(u"hasPrev"); }

TObject* TssIterator::First() { RaiseNotImplemented(u"First"); }

TObject* TssIterator::Prev() { RaiseNotImplemented(u"Prev"); }

TObject* TssIterator::Last() { RaiseNotImplemented(u"Last"); }
