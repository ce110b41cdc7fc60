#pragma once
// The library's abstract iterator. Walking forward is required of every iterator; walking back
// and jumping to either end are optional and raise EssIterator unless an iterator offers them.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"

RTL_EXCEPTION(EssIterator, Exception);

class TssIterator : public TObject {
  CLASS_INFO(TssIterator, TObject)

 public:
  // Abstract: EAbstractError unless overridden.
  virtual bool HasNext();
  virtual TObject* Next();
  // Optional: EssIterator "<operation> is not implemented" unless overridden.
  virtual bool hasPrev();
  virtual TObject* First();
  virtual TObject* Prev();
  virtual TObject* Last();
};
