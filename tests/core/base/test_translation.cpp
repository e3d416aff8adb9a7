// The translation facility and the completeness of the shipped catalogues.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include "base/Translation.h"
#include "support/TestInstall.h"

// Adds nothing to FreshInstall. The tests below expect its install to offer catalogues for de and
// zh_CN, and they use its Path() helper.
class Translation : public FreshInstall {};

TEST_F(Translation, SwitchingLanguagesChangesTextsBackAndForth) {
  // Before any UseLanguage call, the source text comes back unchanged.
  EXPECT_EQ(_("Hint"), "Hint");
  gw::UseLanguage("de");
  EXPECT_EQ(_("Hint"), "Hinweis");
  gw::UseLanguage("zh_CN");
  EXPECT_EQ(_("Hint"), QString::fromUtf8("提示"));
  // A text missing from the active catalogue falls back to the source text instead of coming back
  // empty.
  EXPECT_EQ(_("a text no catalogue has"), "a text no catalogue has");
  gw::UseLanguage("en");
  EXPECT_EQ(_("Hint"), "Hint");
  gw::UseLanguage("xx");  // not installed: the source texts
  EXPECT_EQ(_("Hint"), "Hint");
  // The requested code is reported even though no catalogue exists for it, so the current language
  // and the texts shown can disagree.
  EXPECT_EQ(gw::CurrentLanguage(), "xx");
}

TEST_F(Translation, ListsInstalledLanguagesWithTheirOwnNames) {
  // QStringList equality depends on order: English comes first, then the catalogues in this order.
  EXPECT_EQ(gw::InstalledLanguages(), QStringList({"en", "de", "zh_CN"}));
  EXPECT_EQ(gw::LanguageDisplayName("en"), "English");
  EXPECT_EQ(gw::LanguageDisplayName("de"), "Deutsch");
  EXPECT_EQ(gw::LanguageDisplayName("zh_CN"), QString::fromUtf8("简体中文"));
}

TEST_F(Translation, AFolderWithoutCataloguesOffersEnglishOnly) {
  // With the catalogue folder moved to a path that holds none, only English is offered. A later
  // request for de then leaves every text in the source language.
  gw::SetCatalogueFolder(Path("nowhere"));
  EXPECT_EQ(gw::InstalledLanguages(), QStringList({"en"}));
  gw::UseLanguage("de");
  EXPECT_EQ(_("Hint"), "Hint");
}

namespace {

QString Unescape(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const QChar c = s[++i];
      out += c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Every text the sources pass to _() as a literal, and every caption they mark with N_().
QSet<QString> TextsUsedInSources() {
  // Matches _( or N_( followed by one or more adjacent literals, so _("a" "b") is taken whole. A
  // call on a variable does not match. Because of \b, an identifier ending in an underscore before
  // "(" is not taken for a call.
  static const QRegularExpression call(R"re(\bN?_\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re");
  static const QRegularExpression piece(R"re("((?:[^"\\]|\\.)*)")re");
  QSet<QString> texts;
  QDirIterator it(SourceRoot() + "/src", {"*.cpp", "*.h"}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile f(it.next());
    // An unreadable file is skipped without failing the test.
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QString code = QString::fromUtf8(f.readAll());
    for (auto m = call.globalMatch(code); m.hasNext();) {
      QString text;
      // The pieces are unescaped and joined the same way ReadPo joins msgid lines, so both sides
      // compare as equal texts.
      for (auto p = piece.globalMatch(m.next().captured(1)); p.hasNext();)
        text += Unescape(p.next().captured(1));
      texts.insert(text);
    }
  }
  return texts;
}

// msgid -> msgstr of a .po file.
QMap<QString, QString> ReadPo(const QString& fileName) {
  QFile f(fileName);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fileName.toStdString();
  QMap<QString, QString> entries;
  // current is the string that continuation lines extend. It stays null until the first msgid or
  // msgstr, so quoted lines before them are ignored.
  QString id, str, *current = nullptr;
  // Only a non-empty msgid is stored, which drops the catalogue header entry whose msgid is "".
  auto flush = [&] {
    if (!id.isEmpty()) entries[id] = str;
    id.clear();
    str.clear();
    current = nullptr;
  };
  static const QRegularExpression quoted(R"re(^"((?:[^"\\]|\\.)*)"$)re");
  // trimmed() also removes a trailing \r, so files with CRLF endings read the same.
  for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
    const QString line = raw.trimmed();
    // A new msgid closes the entry collected so far.
    if (line.startsWith("msgid ")) {
      flush();
      current = &id;
      *current = Unescape(quoted.match(line.mid(6)).captured(1));
    } else if (line.startsWith("msgstr ")) {
      current = &str;
      *current = Unescape(quoted.match(line.mid(7)).captured(1));
    } else if (line.startsWith('"') && current) {
      *current += Unescape(quoted.match(line).captured(1));
    }
  }
  // Without this the last entry of the file would be lost.
  flush();
  return entries;
}

}  // namespace

TEST(Catalogues, EveryTextOfTheSourcesIsTranslatedInEveryShippedLanguage) {
  const QSet<QString> used = TextsUsedInSources();
  // An empty set would make the check below pass trivially, for example when SourceRoot() points
  // at the wrong tree.
  ASSERT_FALSE(used.isEmpty());
  // English is not checked because the source texts are themselves English.
  for (const QString code : {"de", "zh_CN"}) {
    QMap<QString, QString> po;
    QDirIterator files(SourceRoot() + "/resources/locale/" + code, {"*.po"}, QDir::Files);
    while (files.hasNext()) po.insert(ReadPo(files.next()));
    QStringList missing;
    // value() gives an empty string for an absent key, so an untranslated entry and a missing one
    // are both reported.
    for (const QString& text : used)
      if (po.value(text).isEmpty()) missing << text;
    // QSet iteration order is unspecified; sorting keeps the failure message stable.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty())
        << code.toStdString() << " lacks: \"" << missing.join("\", \"").toStdString() << "\"";
  }
}
