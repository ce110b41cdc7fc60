/*
 * Changes a client's items through TCIManager and checks the places a change can reach: the
 * control file, its copy in CTRLData and the logs CDBUPDT and WKJNUPDT. MakeClient comes first in
 * each test, because the path helpers go through Manager. The tests then store items with
 * PutCIData, or write log entries by hand and take them over with CLDTCNTLUpDate. RawValue reads
 * the files apart from the manager, so disk and memory are checked separately.
 */
#include "environment/cmnCIM.h"

#include <gtest/gtest.h>


#include "environment/aaCDMFolder.h"
#include "foundation/ssIniFil.h"
#include "platform/win/FileUtils.h"
#include "tests/environment/EnvironmentTest.h"

namespace {

using environment_test::EnvironmentTest;
using environment_test::Utf8;

std::string RawValue(const String& path, const String& section, const String& key) {
  TssIniFile ini(path);
  TStringList values;
  ini.ReadSectionValues(section, values);
  return values.IndexOfName(key) < 0 ? "<none>" : Utf8(values.Values(key));
}

class cmnCIMTest : public EnvironmentTest {
 protected:
  // Client 12345/678 with the person code on D:, its control file holding a fiscal-year start
  // and a filing year in SYSTEM1 and a trade name in SYSTEM2, read as by a check-out.
  void MakeClient(const String& person = u"00", bool kaNendo = false) {
    Manager = kaNendo ? TCIManager::CreateByKaNendo() : std::make_unique<TCIManager>();
    TaaCDMData& data = *Manager->CDMData();
    data.SetAllCodes(String(), u"12345", u"678", person, u"MDR4000W", String());
    ASSERT_TRUE(data.Append(u"D:", 0));
    {
      // The file is written and closed before ReadCtrlFile loads it, so memory starts with these
      // entries. The trade name carries its own quotes because texts are stored quoted.
      TssIniFile ini(Ctrl());
      ini.WriteString(u"SYSTEM1", u"000500", u"20150401");
      ini.WriteString(u"SYSTEM1", u"999902", u"2015");
      ini.WriteString(u"SYSTEM2", u"000300", u"\"旧商号\"");
      ini.Close();
    }
    data.ReadCtrlFile(data.KakunouDir());
  }

  String Ctrl() const { return Manager->CDMData()->KakunouDir() + u"\\CLDTCTRL"; }
  String CompanyLog() const { return GetClientDataRoot(u"D:") + u"\\12345678\\CDBUPDT"; }
  // The person's log lies one level deeper, under the person code 01, so it fits only a client
  // made with MakeClient(u"01"); the default code is 00.
  String PersonLog() const { return GetClientDataRoot(u"D:") + u"\\12345678\\01\\WKJNUPDT"; }

  std::unique_ptr<TCIManager> Manager;
};

// "yyyymmddhhmmss," and the stored value.
void ExpectLogged(const std::string& logged, const std::string& value) {
  // 15 is the 14 digits of the time plus the comma.
  ASSERT_EQ(logged.size(), 15 + value.size()) << logged;
  EXPECT_EQ(logged.substr(0, 14).find_first_not_of("0123456789"), std::string::npos) << logged;
  EXPECT_EQ(logged.substr(14), "," + value);
}

TEST_F(cmnCIMTest, AnAmountIsStoredInItsSignedFormAndLoggedOnce) {
  MakeClient();
  Variant amount = Currency::FromInteger(1234);
  ASSERT_TRUE(Manager->PutCIData(1000, amount, AMHoujin));
  // Item 1000 becomes the six-digit key 001000. The amount is a sign and 13 characters, filled
  // with zeros in front, in quotes.
  EXPECT_EQ(RawValue(Ctrl(), u"COMMON", u"001000"), "\"+0000000001234\"");
  ExpectLogged(RawValue(CompanyLog(), u"COMMON", u"001000"), "\"+0000000001234\"");

  // With the log gone, a second write would show itself by creating the file again.
  DeleteFile(CompanyLog());
  ASSERT_TRUE(Manager->PutCIData(1000, amount, AMHoujin));
  EXPECT_FALSE(FileExists(CompanyLog())) << "an unchanged amount writes nothing";

  // The raw value counts ten-thousandths: -125000 is -12.5. The point takes one of the 13 places
  // after the sign.
  Variant negative = Currency::FromRaw(-125000);
  ASSERT_TRUE(Manager->PutCIData(1001, negative, AMHoujin));
  EXPECT_EQ(RawValue(Ctrl(), u"COMMON", u"001001"), "\"-00000000012.5\"");

  Variant read = Currency();
  EXPECT_EQ(Manager->GetCIData(1001, read), Get_OK);
  EXPECT_EQ(std::get<Currency>(read), Currency::FromRaw(-125000));
  Variant missing = Currency();
  EXPECT_EQ(Manager->GetCIData(1002, missing), Get_NOEnt);
  EXPECT_TRUE(VarIsNull(missing));
}

TEST_F(cmnCIMTest, TextsAreComparedWithoutTheirSpacesAndMirrored) {
  MakeClient();
  Variant name = String(u"株式会社　見本");
  ASSERT_TRUE(Manager->PutCIData(300, name, AMHoujin));
  EXPECT_EQ(Utf8(TssIniFile(Ctrl()).ReadString(u"SYSTEM2", u"000300", String())), "株式会社　見本");
  EXPECT_EQ(Utf8(Manager->CDMData()->CTRLData()->SYSTEM2.Values(u"000300")), "\"株式会社　見本\"");

  DeleteFile(CompanyLog());
  // Without its full-width space the name equals the stored one, so the put succeeds but logs
  // nothing.
  Variant unspaced = String(u"株式会社見本");
  ASSERT_TRUE(Manager->PutCIData(300, unspaced, AMHoujin));
  EXPECT_FALSE(FileExists(CompanyLog()));
  // This text differs from the stored one only in the kind of space, and it comes back as the
  // caller wrote it.
  Variant caller = String(u"株式会社 見本");
  EXPECT_EQ(Manager->GetCIData(300, caller), Get_OK);
  EXPECT_EQ(Utf8(std::get<String>(caller)), "株式会社 見本");

  Variant halfWidth = String(u"ABC商事");
  ASSERT_TRUE(Manager->PutCIData(300, halfWidth, AMHoujin));
  Variant text = String();
  EXPECT_EQ(Manager->GetCIData(300, text), Get_OK);
  EXPECT_EQ(Utf8(std::get<String>(text)), "") << "the trade name must be full-width";

  // Null clears the item. Get_NOData then tells an emptied item from one never stored, which gives
  // Get_NOEnt, and the log records the clearing as an empty quoted text.
  Variant cleared = Null();
  ASSERT_TRUE(Manager->PutCIData(300, cleared, AMHoujin));
  Variant none = Null();
  EXPECT_EQ(Manager->GetCIData(300, none), Get_NOData);
  ExpectLogged(RawValue(CompanyLog(), u"COMMON", u"000300"), "\"\"");
}

TEST_F(cmnCIMTest, SystemItemsAreOnlyMirrored) {
  MakeClient();
  Variant year = String(u"2016");
  ASSERT_TRUE(Manager->PutCIData(999902, year, AMHoujin));
  EXPECT_EQ(RawValue(Ctrl(), u"SYSTEM1", u"999902"), "\"2016\"");
  EXPECT_EQ(RawValue(Ctrl(), u"COMMON", u"999902"), "<none>");
  EXPECT_FALSE(FileExists(CompanyLog()));
}

TEST_F(cmnCIMTest, AChangeIsNotWrittenWhenItsLogCannotBeLocked) {
  MakeClient();
  Variant first = String(u"一");
  ASSERT_TRUE(Manager->PutCIData(1100, first, AMHoujin));
  TssIniFile holder(CompanyLog());
  ASSERT_TRUE(holder.Lock());
  Variant second = String(u"二");
  EXPECT_FALSE(Manager->PutCIData(1100, second, AMHoujin));
  EXPECT_TRUE(VarIsNull(second));
  EXPECT_EQ(RawValue(Ctrl(), u"COMMON", u"001100"), "\"一\"") << "the control file changed without its log entry";
  EXPECT_EQ(Utf8(Manager->CDMData()->CTRLData()->COMMON.Values(u"001100")), "\"一\"");
  holder.Close();
  // The failed put left Null in the variable, so the value is assigned again; Close has released
  // the lock.
  EXPECT_TRUE(Manager->PutCIData(1100, second = String(u"二"), AMHoujin));
  ExpectLogged(RawValue(CompanyLog(), u"COMMON", u"001100"), "\"二\"");
}

TEST_F(cmnCIMTest, LoggedChangesAreTakenOverByAnotherSystem) {
  MakeClient(u"01");
  TaaCDMCTRLData& data = *Manager->CDMData()->CTRLData();
  // RUN is the limit for the logged times. Where COMMON already holds the key, an entry at or
  // after RUN wins: 000401 is logged at exactly that time and replaces "old", while 000400, one
  // second earlier, leaves "kept".
  data.CONTROL.SetValue(u"RUN", u"2026/01/01 00:00:00");
  data.COMMON.SetValue(u"000400", u"\"kept\"");
  data.COMMON.SetValue(u"000401", u"\"old\"");
  {
    TssIniFile company(CompanyLog());
    // 110100 stands in the company log but is left out, while 110200 from the person's log and
    // 120000 from the company's are taken.
    company.WriteString(u"COMMON", u"110100", u"20260102000000,\"person range\"");
    company.WriteString(u"COMMON", u"120000", u"20260102000000,\"taken\"");
    company.WriteString(u"COMMON", u"000400", u"20251231235959,\"stale\"");
    company.WriteString(u"COMMON", u"000401", u"20260101000000,\"newer\"");
    // COMMON holds no 000500 at this point, and the entry is taken over although it is older than
    // RUN.
    company.WriteString(u"COMMON", u"000500", u"20251231000000,\"20160401\"");
    company.Close();
    TssIniFile person(PersonLog());
    person.WriteString(u"COMMON", u"110200", u"20260102000000,\"personal\"");
    person.Close();
  }
  ASSERT_TRUE(Manager->CLDTCNTLUpDate(AMKojin));
  const std::pair<const char16_t*, const char*> expected[] = {
      {u"110100", "<none>"},          {u"120000", "\"taken\""},   {u"000400", "\"kept\""},
      {u"000401", "\"newer\""},       {u"000500", "\"20160401\""}, {u"110200", "\"personal\""}};
  for (const auto& [key, value] : expected) {
    const std::string inMemory = data.COMMON.IndexOfName(key) < 0 ? "<none>" : Utf8(data.COMMON.Values(key));
    EXPECT_EQ(inMemory, value) << Utf8(key);
  }
  EXPECT_EQ(RawValue(Ctrl(), u"COMMON", u"120000"), "\"taken\"");
  EXPECT_EQ(RawValue(Ctrl(), u"SYSTEM1", u"000500"), "\"20160401\"") << "mirrored where SYSTEM1 holds the key";
}

TEST_F(cmnCIMTest, AChangedFiscalYearStartClearsTheCompanyLog) {
  MakeClient();
  EXPECT_THROW(Manager->UPDTNendoChk(String()), Exception);
  Variant start = String(u"20150401");
  ASSERT_TRUE(Manager->PutCIData(500, start, AMHoujin));
  // The same start as the stored one keeps the log; a different one drops the entry.
  Manager->UPDTNendoChk(u"20150401");
  EXPECT_NE(RawValue(CompanyLog(), u"COMMON", u"000500"), "<none>");
  Manager->UPDTNendoChk(u"20160401");
  EXPECT_EQ(RawValue(CompanyLog(), u"COMMON", u"000500"), "<none>");
}

// RUN that does not read as a date and time is an error ("any error gives False"): it must not
// count as 0, which would let every logged value, older ones too, overwrite COMMON.
TEST_F(cmnCIMTest, AnUnreadableRunTimeFailsTheTakeOverAndKeepsCommon) {
  MakeClient();
  TaaCDMCTRLData& data = *Manager->CDMData()->CTRLData();
  data.CONTROL.SetValue(u"RUN", u"not a time");
  data.COMMON.SetValue(u"000401", u"\"newest\"");
  {
    TssIniFile company(CompanyLog());
    company.WriteString(u"COMMON", u"000401", u"20000101000000,\"older\"");
    company.Close();
  }
  EXPECT_FALSE(Manager->CLDTCNTLUpDate(AMHoujin));
  EXPECT_EQ(Utf8(data.COMMON.Values(u"000401")), "\"newest\"");
  // SetValue changed memory only, so a 000401 in the file could only come from the take-over.
  EXPECT_EQ(RawValue(Ctrl(), u"COMMON", u"000401"), "<none>") << "nothing written";
  // With a readable RUN the call succeeds, and the logged time 20000101000000 lies before it, so
  // the entry is passed over.
  data.CONTROL.SetValue(u"RUN", u"2001/01/01 00:00:00");
  EXPECT_TRUE(Manager->CLDTCNTLUpDate(AMHoujin));
  EXPECT_EQ(Utf8(data.COMMON.Values(u"000401")), "\"newest\"") << "older than RUN";
}

// With NonReWriteInI a check-in writes only CONTROL: what the manager wrote straight into the
// control file during the work stays.
TEST_F(cmnCIMTest, ACheckInWithoutRewritingKeepsTheManagersWrites) {
  MakeClient();
  TaaCDMData& data = *Manager->CDMData();
  ASSERT_EQ(data.CheckOut(), 0);
  Variant name = String(u"新商号");
  ASSERT_TRUE(Manager->PutCIData(300, name, AMHoujin));
  Variant amount = Currency::FromInteger(5);
  ASSERT_TRUE(Manager->PutCIData(1000, amount, AMHoujin));
  EXPECT_EQ(RawValue(Ctrl(), u"SYSTEM2", u"000300"), "\"新商号\"");
  data.SetNonReWriteInI(true);
  ASSERT_EQ(data.CheckIn(), 0);
  EXPECT_EQ(RawValue(Ctrl(), u"SYSTEM2", u"000300"), "\"新商号\"");
  EXPECT_EQ(RawValue(Ctrl(), u"COMMON", u"001000"), "\"+0000000000005\"");
  // DATASIZE in CONTROL shows that the check-in did write to the file, so the kept values above
  // are not the result of a check-in that did nothing.
  EXPECT_NE(RawValue(Ctrl(), u"CONTROL", u"DATASIZE"), "<none>");
}

}  // namespace
