#pragma once
// Constant texts of the statutory system kept beside the storage codes. No routine of this
// system reads them; they stand here with the values the main application and its reports
// use, so that a caller of the suite finds them under their names.

#include <array>

#include "platform/rtl/Types.h"

// Picture resources of the message bars; the first entry stands for none.
inline constexpr std::array<const char16_t*, 4> MsgBarPictureNames = {u"", u"SSMSGBARHEART", u"SSMSGBARSPADE",
                                                                      u"SSMSGBARDORIL"};

// The two one-byte values a unit of the statutory system starts with.
inline constexpr std::array<Byte, 2> InitialByteValues = {3, 0};

inline constexpr std::array<const char16_t*, 4> PrintPaperNames = {u"Quarter", u"A4L", u"A4P", u"B4L"};

inline constexpr std::array<const char16_t*, 18> PrintReportNames = {
    u"Bo",       u"Harituke",   u"Tsuchi",    u"Gensen",     u"Soukatu",    u"Noufu",
    u"Goukei",   u"Uchiwake",   u"Toukei",    u"TownGoukei", u"PayJyuni",   u"ReGensen",
    u"Shiharai", u"Shiyouryou", u"Yuzuriuke", u"Assen",      u"BoNextYear", u"None"};

// The count of the employees chosen for a report, given as a text of up to five characters.
inline constexpr std::array<const char16_t*, 3> SelectedStaffCountFormats = {u"(選択社員数：%5S人)",
                                                                             u"選択社員数：%5S人", u"(%5S人)"};

inline constexpr std::array<const char16_t*, 2> PrintReportCaptions = {u"", u"確認用"};

// Titles of the error list of a data migration, from the older system and from this one.
inline constexpr std::array<const char16_t*, 2> MigrationErrorListTitles = {
    u"ＭＤＲ５０００　移行処理エラー内容確認リスト", u"ＱＶ法定調書　移行処理エラー内容確認リスト"};
