#pragma once
// Engine messages and the layer's values: what each column of a message is, reading a value
// out of a row buffer, and making a message of parameter values for a statement.

#include <span>
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/FirebirdClient.h"

// Character sets as the engine numbers them.
inline constexpr unsigned kCharSetNone = 0;
inline constexpr unsigned kCharSetOctets = 1;
inline constexpr unsigned kCharSetUtf8 = 4;

// One column of a message, as the statement describes it.
struct TColumnDesc {
  std::string Alias;     // the name in the select list
  std::string Field;     // the column of the relation ("DB_KEY" for RDB$DB_KEY)
  std::string Relation;  // empty for an expression
  unsigned Type = 0;     // SQL_TEXT, SQL_LONG ... without the NULL flag
  int SubType = 0;
  unsigned Length = 0;  // in bytes
  int Scale = 0;
  unsigned CharSet = 0;
  unsigned Offset = 0;
  unsigned NullOffset = 0;
};

std::vector<TColumnDesc> DescribeMessage(Firebird::IMessageMetadata* metadata);

// The value of a column in a row buffer. Blobs are read within the transaction; trailing
// blanks of a fixed-length text are dropped when trimFixedText is set.
TFieldValue ReadColumn(const TColumnDesc& column, const unsigned char* row,
                       Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                       bool trimFixedText);

// A scaled whole number of the engine as its exact decimals ("-12.30" for -1230 with 2), for an
// amount beyond the platform's range; a parameter of that scale takes such a text exactly.
String ExactDecimalText(Int64 raw, int decimals);

// A column's value as the engine holds it, in a form that compares exactly as the engine
// compares the column: a mark for NULL, a text's bytes without their trailing padding (zero
// bytes in character set OCTETS, blanks in any other), any other value's bytes in the message
// (a double to its last bit, a time to its ten-thousandth).
std::string ExactImage(const TColumnDesc& column, const unsigned char* row);
// The same of a value as the column would hold it; EConvertError when it cannot hold it.
std::string ExactImage(const TColumnDesc& column, const TFieldValue& value);
// Whether a text is a number that the whole-number column (of its scale) holds as it is,
// without rounding it.
bool IsExactDecimal(const TColumnDesc& column, const String& text);

// The layout of a statement's input messages: its input metadata with room for the texts
// given (each text a VARCHAR of its room), kept from one run of the statement to the next
// while the texts fit it.
struct TInputLayout {
  TFbMetadata Metadata;
  std::vector<TColumnDesc> Columns;
  unsigned Length = 0;
};

// Parameter values made into a message of the statement's input metadata: each value converted
// to its parameter's type (EConvertError when it cannot be). Texts get room for their whole
// length, so that the engine itself refuses one that is too long for its column, and a copy
// never goes past its slot ("string right truncation" where one would); blobs are
// written within the transaction. The message's metadata is the layout's, made anew when a
// text does not fit it.
struct TInputMessage {
  Firebird::IMessageMetadata* Metadata = nullptr;
  std::vector<unsigned char> Buffer;
};
TInputMessage BuildInputMessage(Firebird::IMessageMetadata* declared,
                                std::span<const TFieldValue> values,
                                Firebird::IAttachment* attachment,
                                Firebird::ITransaction* transaction, TInputLayout& layout);
