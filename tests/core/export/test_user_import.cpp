// Users from a spreadsheet file and back: the checks of each row, the file's encodings and
// delimiters, one transaction, the rejects file, the deletion queue of changed cards, and an
// export that imports back unchanged.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

#include "core/model/StoreFixture.h"
#include "data/bll_config.h"
#include "export/CsvReader.h"
#include "export/UserExport.h"
#include "export/UserImport.h"
#include "model/bll_User.h"

namespace {

// Fixture with four doors, two of them sharing the name Twin under device numbers 3 and 4 so a
// name alone is ambiguous, and control groups Day and Night shift, the second holding a space.
class UserImport : public StoreFixture {
 protected:
  // The base SetUp runs first so the fresh installation exists before doors and control groups are
  // added to it.
  void SetUp() override {
    StoreFixture::SetUp();
    AddDoor(1, 1, "Front");
    AddDoor(2, 2, "Back");
    AddDoor(3, 3, "Twin");
    AddDoor(4, 4, "Twin");
    AddControlGroup(1, "Day");
    AddControlGroup(2, "Night shift");
  }

  // QFile closes when it leaves scope, before the path is returned, so a later Plan reads the
  // whole file; the bytes go out unchanged, so encodings and marks reach the importer as given.
  // EXPECT_TRUE is used because gtest's fatal assertions need a void function.
  QString Write(const QByteArray& bytes, const QString& name = "users.csv") {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return Path(name);
  }
  QString WriteText(const QString& text, const QString& name = "users.csv") {
    return Write(text.toUtf8(), name);
  }
  // Plans from a fresh TUserImport without applying; the planning tests compare Everything()
  // before and after to show planning writes nothing.
  TImportPlan PlanText(const QString& text) { return TUserImport().Plan(WriteText(text)); }
  // Plans and applies in one call. With skipInvalid false a single rejected row makes Apply return
  // false, and the tests check that the database is then unchanged.
  bool Import(const QString& file, bool skipInvalid = false) {
    TNoProgress progress;
    TUserImport import;
    return import.Apply(import.Plan(file), skipInvalid, progress);
  }
  // A missing UID records a non-fatal failure and returns a default TUserInfo, so the caller's
  // field check fails instead of the test stopping.
  TUserInfo User(const QString& uid) {
    for (const TUserInfo& user : TUserOperater().GetUsers())
      if (user.UID == uid) return user;
    ADD_FAILURE() << "no user " << uid.toStdString();
    return {};
  }
  // Every authorisation as "UID|door name|control group", sorted.
  QStringList Authorisations() {
    QStringList rows = Rows(
        "select UserInfo.UID, Door.DName, ControlGroup.CGroupName from RegUser join UserInfo on "
        "RegUser.UKey=UserInfo.UKey join Door on RegUser.DId=Door.DId join ControlGroup on "
        "RegUser.CGrpId=ControlGroup.CGrpId");
    // Sorting makes comparisons independent of the order in which the join returns rows.
    rows.sort();
    return rows;
  }
  // Users, user groups, authorisations and the deletion queue as one string; equal snapshots
  // before and after a step show the step wrote none of them.
  QString Everything() {
    return Rows("select * from UserInfo order by UKey").join("\n") + "\n" +
           Rows("select * from UserGrp").join("\n") + "\n" +
           Rows("select * from RegUser").join("\n") + "\n" + Queue().join("\n");
  }
};

// Ten captions, so a full data row needs nine commas; a tenth comma adds an eleventh field.
const char* const kHeader =
    "Certificate ID,Name,Card,Password,Valid until,Sex,Telephone,First name,Doors,Control group\n";

TEST_F(UserImport, EachRuleRejectsItsRowNamingColumnAndReason) {
  AddUser("0001", "00001234");
  struct Case {
    const char* row;
    const char* column;
    const char* reason;
  } cases[] = {
      {"12,Ann,,,,,,,,", "Certificate ID", "Certificate id Must four bit number."},
      {"12a4,Ann,,,,,,,,", "Certificate ID", "Certificate id Must four bit number."},
      {"00012,Ann,,,,,,,,", "Certificate ID", "Certificate id Must four bit number."},
      // Four blanks or a sign would store a UID the controllers cannot be given.
      {"\"    \",Ann,,,,,,,,", "Certificate ID", "Certificate id Must four bit number."},
      {"+003,Ann,,,,,,,,", "Certificate ID", "Certificate id Must four bit number."},
      {"0002, ,,,,,,,,", "Name", "Please input user name."},
      {"0002,Ann,,12345,,,,,,", "Password", "Password must 6 bit."},
      {"0002,Ann,,123321,,,,,,", "Password", "Invalid password."},
      {"0002,Ann,,12a456,,,,,,", "Password", "Password must 6 bit."},
      {"0002,Ann,12345678901,,,,,,,", "Card", "A card number has at most 10 digits."},
      {"0002,Ann,1.23E+09,,,,,,,", "Card", "A card number has at most 10 digits."},
      {"0002,Ann,1234,,,,,,,", "Card", "This card has already existed."},
      {"0002,Ann,,,31.12.2030,,,,,", "Valid until", "Write the date as yyyy-mm-dd."},
      {"0002,Ann,,,2030-02-30,,,,,", "Valid until", "Write the date as yyyy-mm-dd."},
      {"0002,Ann,,,,x,,,,", "Sex", "Write male or female."},
      {"0002,Ann,,,,,123456789012345678901,,,", "Telephone",
       "The text is longer than 20 characters."},
      {"0002,Ann,,,,,,Bartholomew-Maximilian,,", "First name",
       "The text is longer than 20 characters."},
      {"0002,Ann,,,,,,,Nowhere,Day", "Doors", "No door is named or numbered Nowhere."},
      {"0002,Ann,,,,,,,Twin,Day", "Doors", "Several doors are named Twin: give its device number."},
      {"0002,Ann,,,,,,,Front,Night", "Control group", "No control group is named Night."},
      {"0002,Ann,,,,,,,Front,", "Control group", "A control group is needed for the door Front."},
      {"0002,Ann,,,,,,,Front|Back,Day|Day|Day", "Control group",
       "Give one control group, or one per door."},
      {"0002,Ann,,,,,,,,,extra", "", "The row has 11 fields, the header 10."},
  };
  // Snapshot taken once before all cases, to show that planning rejected rows writes nothing.
  const QString before = Everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // A fresh plan per case keeps one case's row from clashing with another's as a duplicate
    // within the file.
    const TImportPlan plan = PlanText(QString(kHeader) + QString::fromUtf8(c.row) + "\n");
    // A file-level error leaves Rows empty, so this must stop the case before Rows[0] is read.
    ASSERT_TRUE(plan.Error.isEmpty()) << plan.Error.toStdString();
    ASSERT_EQ(plan.Rows.size(), 1u);
    EXPECT_EQ(plan.Rows[0].Action, TImportAction::Reject);
    EXPECT_EQ(plan.Rows[0].Line, 2);
    EXPECT_EQ(plan.Rows[0].Column, QString(c.column));
    EXPECT_EQ(plan.Rows[0].Reason, QString::fromUtf8(c.reason));
  }
  EXPECT_EQ(Everything(), before);
}

// Ann Lee splits at the blank into first and last name; female gives USex "1" and M gives "0"; day
// matches Day despite its case. Doors 1|Back|1 name door 1 twice by device number and door 2 by
// name, so two doors remain.
TEST_F(UserImport, AcceptedValuesAsTheDialogTakesThem) {
  // A device number names a door; a past date, the default password and an empty password are
  // taken; the same door twice is one authorisation.
  const TImportPlan plan = PlanText(QString(kHeader) +
                                    "0002,Ann Lee,,472274,2001-01-01,female,,,1|Back|1,day\n"
                                    "0003,Bo,,,,M,,,,\n");
  ASSERT_EQ(plan.Count(TImportAction::Add), 2);
  EXPECT_EQ(plan.Rows[0].Doors.size(), 2u);
  EXPECT_EQ(plan.Rows[0].User.UFName, "Ann");
  EXPECT_EQ(plan.Rows[0].User.ULName, "Lee");
  EXPECT_EQ(plan.Rows[0].User.USex, "1");
  EXPECT_EQ(plan.Rows[1].User.UPSW, "");
  EXPECT_EQ(plan.Rows[1].User.USex, "0");

  // A user-defined field without a caption of its own is also found by the field's name.
  const TImportPlan defined = PlanText("Certificate ID,Name,userdefine2\n0002,Ann,x\n");
  ASSERT_TRUE(defined.Error.isEmpty()) << defined.Error.toStdString();
  EXPECT_EQ(defined.Rows[0].User.UserDefine2, "x");
}

// Each case refuses the whole file: Error is set and no row is planned. Name and name counting as
// the same column shows captions are compared without regard to case.
TEST_F(UserImport, FileErrorsRefuseTheWholeFile) {
  struct Case {
    QByteArray bytes;
    const char* error;
  } cases[] = {
      {"Certificate ID,Name,Shoe size\n0001,Ann,42\n", "Unknown column: Shoe size"},
      {"Certificate ID,First name\n0001,Ann\n", "The column Name is missing."},
      {"Certificate ID,Name,name\n0001,Ann,Ann\n", "The column name is there twice."},
      {"Certificate ID,Name\n0001,\"Ann\n", "Line 2: a quoted field is not closed."},
      {"Certificate ID,Name\n0001,\"Ann\"x\n",
       "Line 2: a quote in a field is not where the CSV "
       "format allows it."},
      {"Certificate ID,Name\n0001,Ren\xE9\n", "The file is neither UTF-8 nor UTF-16 text."},
      {"\n\n", "The file holds no header."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // Every case writes users.csv again; WriteOnly truncates, so no bytes of the previous case
    // remain.
    const TImportPlan plan = TUserImport().Plan(Write(c.bytes));
    EXPECT_EQ(plan.Error, QString(c.error));
    EXPECT_TRUE(plan.Rows.empty());
  }
}

// The same users in every form a spreadsheet may save them.
TEST_F(UserImport, EncodingsDelimitersQuotesAndLineBreaks) {
  // Rows use | as a placeholder delimiter, replaced per case. The quoted Remark holds doubled
  // quotes, a line break, a semicolon and a comma, so it must stay one field under every
  // delimiter; card x makes the last row a reject.
  const QString rows[] = {
      "Certificate ID|Name|Card|Remark|Doors|Control group",
      "0007|张三|00012345|\"他说 \"\"你好\"\"\nzweite Zeile; mit, Trennern\"|Front|Night shift",
      "0008|Ann Lee|4294967295||Front|Day", "0009|Bad|x|||"};
  struct Case {
    const char* name;
    QString delimiter;
    QStringConverter::Encoding encoding;
    QByteArray mark;
  } cases[] = {
      {"comma, UTF-8", ",", QStringConverter::Utf8, ""},
      {"semicolon, UTF-8 with mark", ";", QStringConverter::Utf8, "\xEF\xBB\xBF"},
      {"tab, UTF-16LE with mark", "\t", QStringConverter::Utf16LE, "\xFF\xFE"},
      {"tab, UTF-16BE with mark", "\t", QStringConverter::Utf16BE, "\xFE\xFF"},
      {"tab, UTF-16LE without mark", "\t", QStringConverter::Utf16LE, ""},
      {"semicolon, CR LF", ";", QStringConverter::Utf8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList lines;
    for (const QString& row : rows) lines << QString(row).replace('|', c.delimiter);
    // Only the CR LF case ends lines with \r\n; the others use \n.
    const QString newline = QString(c.name).contains("CR LF") ? "\r\n" : "\n";
    QStringEncoder encode(c.encoding);
    // The mark bytes are prepended by hand and are empty for the cases without one, so detection
    // must also work on unmarked UTF-16.
    const QByteArray bytes = c.mark + QByteArray(encode(lines.join(newline) + newline));
    const TImportPlan plan = TUserImport().Plan(Write(bytes));
    ASSERT_TRUE(plan.Error.isEmpty()) << plan.Error.toStdString();
    ASSERT_EQ(plan.Rows.size(), 3u);
    EXPECT_EQ(plan.Rows[0].Line, 2);
    EXPECT_EQ(plan.Rows[1].Line, 4);  // the quoted line break made the record two lines
    EXPECT_EQ(plan.Rows[2].Line, 5);
    EXPECT_EQ(plan.Rows[2].Column, "Card");
    const TImportRow& zhang = plan.Rows[0];
    EXPECT_EQ(zhang.User.UFName, "张三");
    EXPECT_EQ(zhang.User.UCard, "00012345");
    EXPECT_EQ(zhang.User.URemark, "他说 \"你好\"\nzweite Zeile; mit, Trennern");
    EXPECT_EQ(plan.Rows[1].User.UCard, "4294967295");
  }
}

// Cards 555 and 00000555 are the same card, and 0002 appears twice; in each pair the later row is
// rejected and names the earlier line, while the first row is still added.
TEST_F(UserImport, TheSameIdOrCardTwiceInTheFileRejectsTheLaterRow) {
  const TImportPlan plan = PlanText(QString(kHeader) +
                                    "0002,Ann,555,,,,,,,\n"
                                    "0003,Bo,00000555,,,,,,,\n"
                                    "0002,Cy,,,,,,,,\n");
  ASSERT_EQ(plan.Rows.size(), 3u);
  EXPECT_EQ(plan.Rows[0].Action, TImportAction::Add);
  EXPECT_EQ(plan.Rows[1].Reason, "The same card is on line 2.");
  EXPECT_EQ(plan.Rows[2].Reason, "The same certificate ID is on line 2.");
}

// The stored holder 0001 has card 00000555. The file's first row is the holder, its second a taker
// of card 555.
TEST_F(UserImport, ACardMovesWhenItsHolderGivesItUpInTheSameFile) {
  AddUser("0001", "00000555");
  const QString file = QString(kHeader) + "0001,Ann,%1,,,,,,,\n0002,Bo,555,,,,,,,\n";
  // The holder's row is rejected: the card stays with the holder, so the taker is refused.
  TImportPlan plan = PlanText(file.arg("x"));
  EXPECT_EQ(plan.Rows[1].Reason, "This card has already existed.");
  // With an empty card the holder gives the card up in the same file, so neither row is rejected
  // and applying moves the card.
  plan = PlanText(file.arg(""));
  EXPECT_EQ(plan.Count(TImportAction::Reject), 0);
  // users.csv is the file PlanText wrote last, the one with the empty card.
  EXPECT_TRUE(Import(Path("users.csv")));
  EXPECT_EQ(User("0001").UCard, "");
  EXPECT_EQ(User("0002").UCard, "00000555");
}

// Row 0003 has the invalid password 123321. Without skipping, Apply fails and changes nothing;
// with skipping, the other two rows are added.
TEST_F(UserImport, ABadRowImportsNothingUnlessSkippedAndItsRejectsImportAfterCorrection) {
  const QString file = WriteText(
      QString(kHeader) + "0002,Ann,,,,,,,Front,Day\n0003,Bo,,123321,,,,,,\n0004,Cy,,,,,,,,\n");
  const QString before = Everything();
  EXPECT_FALSE(Import(file));
  EXPECT_EQ(Everything(), before);

  TNoProgress progress;
  TUserImport import;
  const TImportPlan plan = import.Plan(file);
  ASSERT_TRUE(import.Apply(plan, true, progress));
  EXPECT_EQ(Count("UserInfo"), 2);
  QString error;
  // The rejects file sits beside the input, its name taking a -rejects suffix.
  const QString rejects = DefaultRejectsFile(file);
  EXPECT_EQ(rejects, Path("users-rejects.csv"));
  ASSERT_TRUE(WriteRejects(plan, rejects, error)) << error.toStdString();
  // Two records: the header with an added Reason column and the one rejected row, whose reason
  // reads line, column and message.
  const TCsvTable written = ReadCsvFile(rejects);
  ASSERT_EQ(written.Records.size(), 2u);
  EXPECT_EQ(written.Records[0].Cells.last(), "Reason");
  EXPECT_EQ(written.Records[1].Cells.last(), "line 3, Password: Invalid password.");

  QFile file2(rejects);
  ASSERT_TRUE(file2.open(QIODevice::ReadOnly));
  // 123321 occurs only as the password, so replacing across the whole file corrects just that
  // cell.
  QByteArray corrected = file2.readAll().replace("123321", "123456");
  file2.close();
  // The file still holds the Reason column, yet importing succeeds, so the importer does not
  // refuse that column as unknown.
  ASSERT_TRUE(Import(Write(corrected, "users-rejects.csv")));
  EXPECT_EQ(User("0003").UPSW, "123456");
  EXPECT_EQ(Count("UserInfo"), 3);
}

// Telephone and Password are absent from the file, so they keep 555-1 and the default password;
// Remark is present but empty, so it is cleared. An empty Control group cell keeps the group of
// the existing authorisation: Bo stays on Day and Cy's Back entry stays on Night shift.
TEST_F(UserImport, AnUpdateKeepsAbsentColumnsClearsEmptyCellsAndQueuesTheOldCardsEntries) {
  TUserInfo stored = MakeUser("0001", "11111111");
  stored.UTel = "555-1";
  stored.URemark = "keep me?";
  TUserOperater().AddUser(stored);
  // TUserOperater().AddUser returns no key here, so the newest key is read back.
  const int ann = MaxId("UserInfo", "UKey");
  AddReg(ann, 1, 1);
  AddReg(ann, 2, 1);
  const int bo = AddUser("0002");  // without a card
  AddReg(bo, 1, 1);
  AddReg(bo, 2, 1);
  const int cy = AddUser("0003", "33333333");
  AddReg(cy, 1, 1);
  AddReg(cy, 2, 2);

  ASSERT_TRUE(
      Import(WriteText("Certificate ID,Name,Card,Remark,Doors,Control group\n"
                       "0001,Ann,22222222,,Front,Night shift\n"
                       "0002,Bo,777,,Front|Back,\n"
                       "0003,Cy,33333333,,Back,\n")));
  const TUserInfo updated = User("0001");
  EXPECT_EQ(updated.UCard, "22222222");
  EXPECT_EQ(updated.UTel, "555-1");
  EXPECT_EQ(updated.URemark, "");
  EXPECT_EQ(updated.UPSW, "472274");
  // The old card's entries at both doors; the card-less entries of the user given a card; the
  // entry of a door taken away under the unchanged card.
  EXPECT_EQ(Queue(), QStringList({"0001|11111111|1", "0001|11111111|2", "0002|00020002|1",
                                  "0002|00020002|2", "0003|33333333|1"}));
  EXPECT_EQ(Authorisations(), QStringList({"0001|Front|Night shift", "0002|Back|Day",
                                           "0002|Front|Day", "0003|Back|Night shift"}));
  // One ledger record for each of the five queued entries.
  EXPECT_EQ(Count("RevocationLedger"), 5);
}

// User groups, a user-defined caption, a door shared by name, empty password and sex, a past
// validity and a ten-digit card must all come back through export and import.
TEST_F(UserImport, ExportThenImportIntoAnEmptyDatabaseGivesTheSameUsers) {
  ExecSQL("insert into UserGrp (UGrpId, UGrpName) values (4, 'Staff'), (9, '访客')");
  TConfigOp().SetUserDefine1Caption("Badge colour");
  TUserInfo zhang = MakeUser("0005", "00012345", "2031-01-02", 9);
  zhang.UFName = "张";
  zhang.ULName = "三丰";
  zhang.UName = "张 三丰";
  zhang.USex = "1";
  zhang.URemark = "says \"hi\",\nthen leaves; early";
  zhang.UserDefine1 = "red";
  zhang.UTel = "+49 30 1234";
  TUserOperater().AddUser(zhang);
  const int z = MaxId("UserInfo", "UKey");
  AddReg(z, 1, 1);
  // Door 3 shares the name Twin with door 4, so only its device number identifies it.
  AddReg(z, 3, 2);  // one of the two doors named alike: written as its device number
  TUserInfo oldRecord = MakeUser("0042", "", "2020-05-05", 4);
  oldRecord.UPSW = "";
  oldRecord.USex = "";
  TUserOperater().AddUser(oldRecord);
  AddReg(MaxId("UserInfo", "UKey"), 2, 2);
  AddUser("0100", "4294967295");

  const QStringList users = Rows(
      "select UID, UName, UFName, ULName, UCard, UPSW, USex, UInvalidate, UTel, URemark, "
      "UserDefine1, UserDefine2, UserGrp.UGrpName from UserInfo left join UserGrp on "
      "UserInfo.UGrpId=UserGrp.UGrpId order by UID");
  const QStringList authorisations = Authorisations();
  QString error;
  int count = 0;
  ASSERT_TRUE(ExportUsers(Path("export.csv"), error, &count)) << error.toStdString();
  EXPECT_EQ(count, 3);

  // Doors and control groups are kept while user groups are deleted, so import must recreate user
  // groups by name; the comparison joins group names rather than ids.
  ExecSQL("delete from RegUser; delete from UserInfo; delete from UserGrp");
  ASSERT_TRUE(Import(Path("export.csv")));
  EXPECT_EQ(Rows("select UID, UName, UFName, ULName, UCard, UPSW, USex, UInvalidate, UTel, "
                 "URemark, UserDefine1, UserDefine2, UserGrp.UGrpName from UserInfo left join "
                 "UserGrp on UserInfo.UGrpId=UserGrp.UGrpId order by UID"),
            users);
  EXPECT_EQ(Authorisations(), authorisations);
  // Door 3 and not door 4 shows the device number chose the right one of the two Twin doors.
  EXPECT_EQ(Rows("select DId from RegUser join UserInfo on RegUser.UKey=UserInfo.UKey where "
                 "UID='0005' order by DId"),
            QStringList({"1", "3"}));

  // Importing the export again changes nothing and queues nothing.
  const QString before = Everything();
  TUserImport import;
  const TImportPlan again = import.Plan(Path("export.csv"));
  // All three UIDs now exist, so every row is an update, and none differs from what is stored.
  EXPECT_EQ(again.Count(TImportAction::Update), 3);
  for (const TImportRow& row : again.Rows) EXPECT_FALSE(row.Changes) << row.UID.toStdString();
  TNoProgress progress;
  ASSERT_TRUE(import.Apply(again, false, progress));
  EXPECT_EQ(Everything(), before);
}

}  // namespace
