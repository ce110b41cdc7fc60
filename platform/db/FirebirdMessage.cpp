/*
 * Converts between typed values and the engine's message buffers, where each column has a value
 * slot and a null flag at offsets given by the metadata. DescribeMessage supplies those offsets,
 * and ReadColumn picks the conversion by column type, fetching blobs through the given
 * transaction. In the other direction, BuildInputMessage reuses or refits the caller's layout and
 * lets WriteColumn fill the slots. ExactImage gives stored bytes or a value a marked byte form,
 * for numbers and dates by way of the same WriteColumn. Decimals travel as whole numbers with a
 * scale, where -2 means two decimals.
 */
#include "platform/db/FirebirdMessage.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"

namespace {

// Blobs move in segments of 32 KB (the engine takes up to 64 KB).
constexpr unsigned kSegmentSize = 32768;
// The longest text a VARCHAR parameter holds: its length is 16 bits.
constexpr std::size_t kMostVaryingBytes = 65535;
// The engine's codes of a text too long for its place.
constexpr Integer kArithmeticException = 335544321;
constexpr Integer kStringTruncation = 335544914;
constexpr Integer kTruncationSqlCode = -802;
// What an exact image of a value starts with.
constexpr char kNullImage = 'N';
// The mark keeps an empty text, whose image is V alone, apart from a NULL, whose image is N.
constexpr char kValueImage = 'V';
// The index is the exponent, so kPowersOfTen[4] is 10000. The last entry, at 18, is the largest
// power of ten that an Int64 holds.
constexpr Int64 kPowersOfTen[] = {1,
                                  10,
                                  100,
                                  1000,
                                  10000,
                                  100000,
                                  1000000,
                                  10000000,
                                  100000000,
                                  1000000000,
                                  10000000000LL,
                                  100000000000LL,
                                  1000000000000LL,
                                  10000000000000LL,
                                  100000000000000LL,
                                  1000000000000000LL,
                                  10000000000000000LL,
                                  100000000000000000LL,
                                  1000000000000000000LL};

Firebird::IUtil* Util() { return FirebirdMaster()->getUtilInterface(); }

// Copies instead of casting the pointer, so a slot needs no particular alignment.
template <class T>
T Load(const unsigned char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The type of the argument decides how many bytes are written, so callers convert to the slot's
// exact width first.
template <class T>
void Store(unsigned char* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

// Takes the value as it was given, not its scaled form, so that the message shows what the caller
// passed.
[[noreturn]] void OutOfRange(const TFieldValue& value) {
  throw EConvertError(u"The value " + ValueAsString(value) + u" is out of range for its column");
}

// Goes through year, month and day because the engine and the platform count their days from
// different dates.
TDateTime DateFromEngine(ISC_DATE date) {
  unsigned year = 0, month = 0, day = 0;
  Util()->decodeDate(date, &year, &month, &day);
  return EncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day));
}

// The engine counts a day's time in ten-thousandths of a second; a date-time holds them to
// well below one, so that a time goes back to the engine as it came.
constexpr Int64 kTicksPerDay = Int64{MSecsPerDay} * 10;

// Noon is 432000000 of the 864000000 ticks of a day and gives 0.5.
TDateTime TimeFromEngine(ISC_TIME time) {
  return static_cast<TDateTime>(time) / static_cast<TDateTime>(kTicksPerDay);
}

// Day -2 at 06:00 becomes -2.25, not -1.75; StampToEngine takes it apart by the same rule.
TDateTime TimeStampFromEngine(const ISC_TIMESTAMP& stamp) {
  const TDateTime day = DateFromEngine(stamp.timestamp_date);
  const TDateTime time = TimeFromEngine(stamp.timestamp_time);
  // The time counts forward also before day 0, as the platform composes a date-time.
  return day >= 0 ? day + time : day - time;
}

// Up to four decimals fit the platform's Currency exactly; more decimals read as a float.
TFieldValue ScaledFromEngine(Int64 raw, int scale) {
  if (scale == 0) return raw;
  const int decimals = -scale;
  if (decimals <= Currency::Decimals) {
    Int64 amount;
    // A raw 12345 of scale -2 is multiplied by 100 to 1234500 ten-thousandths, which is 123.45. A
    // number too large for that falls through to the float below.
    if (!__builtin_mul_overflow(raw, kPowersOfTen[Currency::Decimals - decimals], &amount)) {
      return Currency::FromRaw(amount);
    }
  }
  return static_cast<double>(static_cast<long double>(raw) / kPowersOfTen[decimals]);
}

// The slot holds just the blob's id; the contents are fetched segment by segment and joined until
// the engine reports no more data.
std::string ReadBlob(const unsigned char* at, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction) {
  ISC_QUAD id = Load<ISC_QUAD>(at);
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    TFbBlob blob(attachment->openBlob(status, transaction, &id, 0, nullptr));
    std::string bytes;
    std::vector<char> segment(kSegmentSize);
    for (;;) {
      unsigned length = 0;
      const int result = blob->getSegment(status, kSegmentSize, segment.data(), &length);
      if (result == Firebird::IStatus::RESULT_NO_DATA) break;
      bytes.append(segment.data(), length);
    }
    // A successful close gives up the interface, so the handle lets go of it. If the close throws,
    // the handle still owns the blob and its closer cancels it.
    blob->close(status);
    static_cast<void>(blob.release());
    return bytes;
  });
}

// OCTETS columns hold arbitrary bytes, which must not pass through a UTF-8 conversion.
TFieldValue TextValue(std::string bytes, unsigned charSet) {
  if (charSet == kCharSetOctets) return TBytesValue{std::move(bytes)};
  return Utf8ToString(bytes);
}

std::string TrimTrailingBlanks(std::string text) {
  // For a text of blanks alone, find_last_not_of gives npos, and npos + 1 wraps to 0, so that the
  // whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A text without the bytes that the engine pads it with and compares as absent: blanks, and
// in character set OCTETS zero bytes.
std::string TrimPadding(const TColumnDesc& column, std::string text) {
  text.erase(text.find_last_not_of(column.CharSet == kCharSetOctets ? '\0' : ' ') + 1);
  return text;
}

// A text of digits with at most decimals decimals, as a whole number of that scale.
std::optional<Int64> ExactScaled(const String& text, int decimals) {
  // For "-12.5" and 2 decimals the number grows through -1, -12 and -125 and is then padded to
  // -1250. An empty text, a sign or a point alone, a plus sign, blanks and exponents give no
  // result, and the caller falls back on the general conversions.
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) ++at;
  Int64 scaled = 0;
  // -1 means that no point has been seen; a second point then fails the digit test.
  int fraction = -1;
  bool digits = false;
  for (; at < text.size(); ++at) {
    const char16_t ch = text[at];
    if (ch == u'.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    if (ch < u'0' || ch > u'9') return std::nullopt;
    // Counts digits, not value: "1.50" is refused for one decimal even though its last digit is 0.
    if (fraction >= 0 && ++fraction > decimals) return std::nullopt;
    digits = true;
    // Digits are added with the number's sign from the start, so that the lowest Int64, which has
    // no positive counterpart, can still be reached.
    if (__builtin_mul_overflow(scaled, Int64{10}, &scaled) ||
        __builtin_add_overflow(scaled, negative ? -(ch - u'0') : ch - u'0', &scaled)) {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  for (int i = std::max(fraction, 0); i < decimals; ++i) {
    if (__builtin_mul_overflow(scaled, Int64{10}, &scaled)) return std::nullopt;
  }
  return scaled;
}

// Texts are tried digit by digit first, so that a long decimal does not lose digits in a float or
// overflow a Currency. What remains goes through Currency up to four decimals and through long
// double beyond.
Int64 ScaledToEngine(const TFieldValue& value, int scale) {
  if (scale == 0) return ValueAsLargeInt(value);
  const int decimals = -scale;
  // kPowersOfTen ends at 18.
  if (decimals > 18) OutOfRange(value);
  if (const auto* text = std::get_if<String>(&value)) {
    if (const std::optional<Int64> exact = ExactScaled(*text, decimals)) return *exact;
  }
  if (decimals > 4) {
    const long double scaled = std::round(ValueAsFloat(value) * kPowersOfTen[decimals]);
    // Written as a negated range so that NaN, which fails each comparison, is refused too. The
    // bounds lie just inside the range of Int64, which keeps the cast below defined.
    if (!(scaled > -9.2e18L && scaled < 9.2e18L)) OutOfRange(value);
    return static_cast<Int64>(scaled);
  }
  // From ten-thousandths to the column's decimals, rounding half away from zero.
  const Int64 raw = ValueAsCurrency(value).Raw;
  const Int64 divisor = kPowersOfTen[4 - decimals];
  const Int64 quotient = raw / divisor;
  const Int64 rest = raw % divisor;
  // 1.235 for two decimals is raw 12350: divisor 100, quotient 123, rest 50, and twice 50 reaches
  // 100, so the result is 124. -1.235 gives -124. At four decimals the divisor is 1 and the rest
  // 0, so the raw number passes unchanged.
  if (2 * (rest < 0 ? -rest : rest) >= divisor) return quotient + (rest < 0 ? -1 : 1);
  return quotient;
}

// Checks the number after scaling: 400.00 in a 16-bit column of scale -2 is 40000 and raises,
// though 400 itself would fit. The value is passed along for the message.
template <class T>
T NarrowInteger(const TFieldValue& value, Int64 wide) {
  if (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()) {
    OutOfRange(value);
  }
  return static_cast<T>(wide);
}

// A date-time as the engine's day and ten-thousandths of a second, both of one rounding.
ISC_TIMESTAMP StampToEngine(const TFieldValue& value, TDateTime dateTime) {
  // Must come before the cast, which is undefined for infinities, NaN and numbers beyond Int64.
  if (!std::isfinite(dateTime) || std::fabs(dateTime) * kTicksPerDay > 9.2e18) OutOfRange(value);
  // Rounding day and time together carries over midnight: 1.99999999999 becomes 1728000000 ticks,
  // which is day 2 at 00:00, never a time of a full day.
  const auto ticks = static_cast<Int64>(std::nearbyint(dateTime * static_cast<TDateTime>(kTicksPerDay)));
  const Int64 days = ticks / kTicksPerDay;
  // -2.25 is -1944000000 ticks: the division drops the fraction and gives day -2, and the
  // remainder without its sign is 216000000, or 06:00.
  const auto time = static_cast<ISC_TIME>((ticks < 0 ? -ticks : ticks) % kTicksPerDay);
  Word year, month, day;
  DecodeDate(static_cast<TDateTime>(days), year, month, day);
  // A year of 0 from DecodeDate is taken as a day the calendar cannot express.
  if (year == 0) OutOfRange(value);
  return {Util()->encodeDate(year, month, day), time};
}

// Raw bytes pass unchanged; other values go by their text form, so a number given for a text
// column is written as its digits.
std::string TextBytes(const TFieldValue& value) {
  if (const auto* bytes = std::get_if<TBytesValue>(&value)) return bytes->Bytes;
  return StringToUtf8(ValueAsString(value));
}

// A text longer than its slot, refused in the engine's words.
[[noreturn]] void TooLong(const TColumnDesc& column, std::size_t length) {
  throw EFDDBEngineException(u"arithmetic exception, numeric overflow, or string truncation\n"
                             u"-string right truncation\n-expected length " +
                             Utf8ToString(std::to_string(column.Length)) + u", actual " +
                             Utf8ToString(std::to_string(length)),
                             kArithmeticException, kTruncationSqlCode,
                             {kArithmeticException, kStringTruncation});
}

// 70000 bytes go out as segments of 32768, 32768 and 4464. Empty input writes no segment but still
// makes a blob, so it stays distinct from NULL.
ISC_QUAD WriteBlob(const std::string& bytes, Firebird::IAttachment* attachment,
                   Firebird::ITransaction* transaction) {
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    ISC_QUAD id{};
    TFbBlob blob(attachment->createBlob(status, transaction, &id, 0, nullptr));
    for (std::size_t at = 0; at < bytes.size(); at += kSegmentSize) {
      const std::size_t length = std::min<std::size_t>(kSegmentSize, bytes.size() - at);
      blob->putSegment(status, static_cast<unsigned>(length), bytes.data() + at);
    }
    // Closing completes the blob; if the handle were left to its closer, the blob would be
    // cancelled and the returned id useless.
    blob->close(status);
    static_cast<void>(blob.release());
    return id;
  });
}

// The caller has already dealt with NULL. There is no case for SQL_TEXT, because FitLayout turns
// texts into SQL_VARYING and ExactImage handles them itself. Attachment and transaction are used
// for blobs alone and may be null for other types.
void WriteColumn(const TColumnDesc& column, const TFieldValue& value, unsigned char* message,
                 Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
  unsigned char* at = message + column.Offset;
  switch (column.Type) {
    case SQL_SHORT:
      Store(at, NarrowInteger<int16_t>(value, ScaledToEngine(value, column.Scale)));
      return;
    case SQL_LONG:
      Store(at, NarrowInteger<int32_t>(value, ScaledToEngine(value, column.Scale)));
      return;
    case SQL_INT64:
      Store(at, ScaledToEngine(value, column.Scale));
      return;
    case SQL_FLOAT:
      Store(at, static_cast<float>(ValueAsFloat(value)));
      return;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      Store(at, static_cast<double>(ValueAsFloat(value)));
      return;
    case SQL_TYPE_DATE:
      // Keeps the day of the common rounding and drops the time; the next case does the reverse.
      Store(at, StampToEngine(value, ValueAsDateTime(value)).timestamp_date);
      return;
    case SQL_TYPE_TIME:
      Store(at, StampToEngine(value, ValueAsDateTime(value)).timestamp_time);
      return;
    case SQL_TIMESTAMP:
      Store(at, StampToEngine(value, ValueAsDateTime(value)));
      return;
    case SQL_VARYING: {
      const std::string bytes = TextBytes(value);
      // Tested before the length is narrowed to 16 bits, where 65536 would turn into 0. The slot
      // is that length followed by the bytes.
      if (bytes.size() > column.Length) TooLong(column, bytes.size());
      Store(at, static_cast<uint16_t>(bytes.size()));
      std::memcpy(at + sizeof(uint16_t), bytes.data(), bytes.size());
      return;
    }
    case SQL_BLOB:
      Store(at, WriteBlob(TextBytes(value), attachment, transaction));
      return;
    case SQL_BOOLEAN:
      Store(at, static_cast<FB_BOOLEAN>(ValueAsBoolean(value) ? FB_TRUE : FB_FALSE));
      return;
    // Such a parameter carries no data; its null flag says everything.
    case SQL_NULL:
      return;
    default:
      throw EFDException(u"A parameter of engine type " +
                         Utf8ToString(std::to_string(column.Type)) + u" is not supported");
  }
}

bool IsText(unsigned type) { return type == SQL_TEXT || type == SQL_VARYING; }

// Texts travel as VARCHAR long enough for the value and at least their declared length (the
// engine checks the column's length), within what a VARCHAR can hold.
TInputLayout FitLayout(Firebird::IMessageMetadata* declared, std::span<const TFieldValue> values) {
  TInputLayout layout;
  CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    Firebird::IMetadataBuilder* builder = declared->getBuilder(status);
    try {
      for (unsigned i = 0; i < values.size(); ++i) {
        if (!IsText(declared->getType(status, i))) continue;
        // A NULL needs no room but still gets the declared length, so that a later text of
        // ordinary size finds the layout fitting.
        const std::size_t needed = IsNullValue(values[i]) ? 0 : TextBytes(values[i]).size();
        const std::size_t room = std::max<std::size_t>(needed, declared->getLength(status, i));
        builder->setType(status, i, SQL_VARYING);
        // A text of 30 bytes for a parameter declared with 20 gets a slot of 30, which leaves the
        // refusal to the engine. Beyond 65535 bytes the slot stays at that limit and WriteColumn
        // raises through TooLong.
        builder->setLength(status, i, static_cast<unsigned>(std::min(room, kMostVaryingBytes)));
      }
      layout.Metadata.reset(builder->getMetadata(status));
      builder->release();
    } catch (...) {
      // The builder has no owning handle here, so it is released by hand on both ways out.
      builder->release();
      throw;
    }
    layout.Length = layout.Metadata->getMessageLength(status);
  });
  // Offsets shift when lengths change, so they must come from the fitted metadata and not from the
  // declared one.
  layout.Columns = DescribeMessage(layout.Metadata.get());
  return layout;
}

// Whether every text given has room in its slot of the layout.
bool Fits(const TInputLayout& layout, std::span<const TFieldValue> values) {
  // A layout never built, or one for another number of values, is rebuilt. Nothing else about the
  // statement is compared, so a layout must be kept for the one statement it was made for.
  if (!layout.Metadata || layout.Columns.size() != values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (layout.Columns[i].Type != SQL_VARYING || IsNullValue(values[i])) continue;
    if (TextBytes(values[i]).size() > layout.Columns[i].Length) return false;
  }
  return true;
}

// A value's bytes as an image; a float's zero is one value, whatever its sign.
std::string ValueImage(const TColumnDesc& column, std::string bytes) {
  // Zero and minus zero compare equal but differ in their sign bit; clearing the bytes gives both
  // one image.
  const bool zero = (column.Type == SQL_DOUBLE || column.Type == SQL_D_FLOAT)
                        ? Load<double>(reinterpret_cast<const unsigned char*>(bytes.data())) == 0
                        : column.Type == SQL_FLOAT &&
                              Load<float>(reinterpret_cast<const unsigned char*>(bytes.data())) == 0;
  if (zero) bytes.assign(bytes.size(), '\0');
  return kValueImage + bytes;
}

}  // namespace

String ExactDecimalText(Int64 raw, int decimals) {
  const bool negative = raw < 0;
  // Negated as unsigned, because the lowest Int64 has no positive counterpart.
  std::string digits = std::to_string(negative ? -static_cast<unsigned long long>(raw)
                                               : static_cast<unsigned long long>(raw));
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals)) {
      // Raw -5 with 2 decimals: "5" gets two zeros and becomes "005", the point makes it "0.05",
      // and the sign is put in front last.
      digits.insert(0, static_cast<std::size_t>(decimals) - digits.size() + 1, '0');
    }
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return Utf8ToString((negative ? "-" : "") + digits);
}

// The descriptions stand in message order, and their offsets hold only for buffers laid out by
// this same metadata.
std::vector<TColumnDesc> DescribeMessage(Firebird::IMessageMetadata* metadata) {
  return CallEngine([&](Firebird::ThrowStatusWrapper* status) {
    std::vector<TColumnDesc> columns(metadata->getCount(status));
    for (unsigned i = 0; i < columns.size(); ++i) {
      TColumnDesc& c = columns[i];
      c.Alias = metadata->getAlias(status, i);
      c.Field = metadata->getField(status, i);
      c.Relation = metadata->getRelation(status, i);
      c.Type = metadata->getType(status, i);
      c.SubType = metadata->getSubType(status, i);
      c.Length = metadata->getLength(status, i);
      c.Scale = metadata->getScale(status, i);
      c.CharSet = metadata->getCharSet(status, i);
      c.Offset = metadata->getOffset(status, i);
      c.NullOffset = metadata->getNullOffset(status, i);
    }
    return columns;
  });
}

TFieldValue ReadColumn(const TColumnDesc& column, const unsigned char* row,
                       Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                       bool trimFixedText) {
  // The flag is tested before the slot is touched, since the slot of a NULL holds no value to
  // convert; whatever is not 0 counts as NULL.
  if (Load<int16_t>(row + column.NullOffset) != 0) return std::monostate();
  const unsigned char* at = row + column.Offset;
  switch (column.Type) {
    case SQL_SHORT:
      return ScaledFromEngine(Load<int16_t>(at), column.Scale);
    case SQL_LONG:
      return ScaledFromEngine(Load<int32_t>(at), column.Scale);
    case SQL_INT64:
      return ScaledFromEngine(Load<int64_t>(at), column.Scale);
    case SQL_FLOAT:
      return static_cast<double>(Load<float>(at));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return Load<double>(at);
    case SQL_TYPE_DATE:
      return TDateTimeValue{DateFromEngine(Load<ISC_DATE>(at))};
    case SQL_TYPE_TIME:
      return TDateTimeValue{TimeFromEngine(Load<ISC_TIME>(at))};
    case SQL_TIMESTAMP:
      return TDateTimeValue{TimeStampFromEngine(Load<ISC_TIMESTAMP>(at))};
    case SQL_TEXT: {
      // A CHAR fills its whole length, padded with blanks, and carries no length of its own.
      std::string bytes(reinterpret_cast<const char*>(at), column.Length);
      // In OCTETS a trailing blank may be data, so it is kept even when trimming is asked for.
      if (trimFixedText && column.CharSet != kCharSetOctets) bytes = TrimTrailingBlanks(bytes);
      return TextValue(std::move(bytes), column.CharSet);
    }
    case SQL_VARYING: {
      const auto length = Load<uint16_t>(at);
      return TextValue(std::string(reinterpret_cast<const char*>(at) + 2, length), column.CharSet);
    }
    case SQL_BLOB: {
      std::string bytes = ReadBlob(at, attachment, transaction);
      if (column.SubType == isc_blob_text) return Utf8ToString(bytes);
      return TBytesValue{std::move(bytes)};
    }
    case SQL_BOOLEAN:
      return Load<FB_BOOLEAN>(at) != FB_FALSE;
    case SQL_NULL:
      return std::monostate();
    default:
      throw EFDException(u"A column of engine type " + Utf8ToString(std::to_string(column.Type)) +
                         u" is not supported");
  }
}

// Works on the row's bytes without converting them, so no rounding can make two different numbers
// look alike.
std::string ExactImage(const TColumnDesc& column, const unsigned char* row) {
  if (Load<int16_t>(row + column.NullOffset) != 0) return std::string(1, kNullImage);
  const char* at = reinterpret_cast<const char*>(row + column.Offset);
  std::string bytes;
  if (column.Type == SQL_VARYING) {
    // Only the bytes in use count; what lies behind them in the slot is no part of the value.
    bytes.assign(at + sizeof(uint16_t), Load<uint16_t>(row + column.Offset));
  } else {
    bytes.assign(at, column.Length);
  }
  // "ab" gives the same image from a padded CHAR as from a VARCHAR.
  if (IsText(column.Type)) return kValueImage + TrimPadding(column, std::move(bytes));
  return ValueImage(column, std::move(bytes));
}

std::string ExactImage(const TColumnDesc& column, const TFieldValue& value) {
  if (IsNullValue(value)) return std::string(1, kNullImage);
  if (IsText(column.Type) || column.Type == SQL_BLOB) {
    return kValueImage + TrimPadding(column, TextBytes(value));
  }
  // A column moved to offset 0 lets WriteColumn fill a buffer of just this slot. 1.5 for a 32-bit
  // column of scale -2 is written as 150, the same bytes a row holds. Blobs have returned above,
  // so the null attachment and transaction are not used.
  TColumnDesc alone = column;
  alone.Offset = 0;
  std::vector<unsigned char> bytes(column.Length);
  WriteColumn(alone, value, bytes.data(), nullptr, nullptr);
  return ValueImage(column, std::string(bytes.begin(), bytes.end()));
}

// Tells whether ScaledToEngine would take the text digit by digit, without rounding. It tests
// against Int64, not the column's width: "40000" passes for a 16-bit column and is refused later
// by NarrowInteger.
bool IsExactDecimal(const TColumnDesc& column, const String& text) {
  const bool whole = column.Type == SQL_SHORT || column.Type == SQL_LONG || column.Type == SQL_INT64;
  return whole && column.Scale <= 0 && ExactScaled(text, -column.Scale).has_value();
}

TInputMessage BuildInputMessage(Firebird::IMessageMetadata* declared,
                                std::span<const TFieldValue> values,
                                Firebird::IAttachment* attachment,
                                Firebird::ITransaction* transaction, TInputLayout& layout) {
  // The layout stays with the caller between calls, so that repeated executions refit it only when
  // a text has outgrown its slot or the number of values differs.
  if (!Fits(layout, values)) layout = FitLayout(declared, values);
  TInputMessage message;
  // Owned by the layout, so the message must be used before the layout is refitted or destroyed.
  message.Metadata = layout.Metadata.get();
  // Zeros leave the slots of NULLs and the unused ends of texts with defined contents.
  message.Buffer.assign(layout.Length, 0);
  const std::vector<TColumnDesc>& columns = layout.Columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Parameters beyond the values given are sent as NULL.
    const TFieldValue& value = i < values.size() ? values[i] : TFieldValue();
    unsigned char* nullFlag = message.Buffer.data() + columns[i].NullOffset;
    Store<int16_t>(nullFlag, IsNullValue(value) ? -1 : 0);
    if (!IsNullValue(value)) {
      // A blob is created here, within the given transaction, so the statement must run in that
      // same transaction to use its id.
      WriteColumn(columns[i], value, message.Buffer.data(), attachment, transaction);
    }
  }
  return message;
}
