// The XML helpers against the real DOM component: name tables, documents, selection,
// attributes, the name rewrite and the refusal of malformed texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/config/xml_document.h"
#include "framework/config/xml_names.h"
#include "framework/services/exceptions.h"
#include "framework/win/scoped_variant.h"

namespace config {
namespace {

// The coded error a call raises, or code -1 when it raises none.
template <typename F>
std::pair<int, std::wstring> CodedFailure(F&& call) {
  // Only ECodedException is turned into a code and text; any other exception type escapes this
  // helper and fails the test.
  try {
    call();
  } catch (const services::ECodedException& e) {
    return {e.Code(), e.Message()};
  }
  // Code -1 marks a call that returned, so a refusal that never happens shows up as a mismatch
  // against the expected code.
  return {-1, L""};
}

TEST(XmlNames, LookupsCheckTheirBounds) {
  // Node names start at index 0 and attribute names at 100. Each table's first and last entries
  // are checked, along with one entry carrying a %s placeholder. The tables keep the spelling with
  // the digit 4.
  EXPECT_EQ(NodeName(0), L"Параметр");
  EXPECT_EQ(NodeName(29), L"/Система/КлассыОборудования/КлассОборудования%s/Модель");
  EXPECT_EQ(NodeName(33), L"/Система/Решения/Решение/То4киДоступа");
  EXPECT_EQ(AttrName(100), L"Код");
  EXPECT_EQ(AttrName(106), L"Зна4ениеПоУмол4анию");
  EXPECT_EQ(AttrName(130), L"Preference");
  // Every item's Index must equal its position, so an entry inserted or dropped out of order fails
  // here.
  for (int i = kFirstNodeName; i <= kLastNodeName; ++i) EXPECT_EQ(NodeTagItem(i).Index, i);
  for (int i = kFirstAttrName; i <= kLastAttrName; ++i) EXPECT_EQ(AttrTagItem(i).Index, i);

  // These are the indexes just outside each table: -1 and 34 for nodes, 99 and 131 for attributes.
  // Both kinds raise code 20000, each with its own message.
  const struct {
    int index;
    bool node;
    const wchar_t* message;
  } bad[] = {
      {-1, true, L"Индекс имени узла за пределами границы."},
      {34, true, L"Индекс имени узла за пределами границы."},
      {99, false, L"Индекс имени аттрибута за пределами границы."},
      {131, false, L"Индекс имени аттрибута за пределами границы."},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.index);
    // The conditional only chooses which lookup to call. Its result is discarded, and only the
    // raised failure is compared.
    auto failure = CodedFailure([&] { c.node ? NodeName(c.index) : AttrName(c.index); });
    EXPECT_EQ(failure.first, 20000);
    EXPECT_EQ(failure.second, c.message);
  }
}

TEST(XmlNames, SpellingRewriteWorksOnRawText) {
  const struct {
    const wchar_t* with_letter;
    const wchar_t* with_digit;
  } cases[] = {
      {L"<Параметр Значение=\"Значение\"/>", L"<Параметр Зна4ение=\"Значение\"/>"},
      {L"<П ЗначениеПоУмолчанию=\"1\" ФлагТолькоЧтение=\"0\"/>",
       L"<П Зна4ениеПоУмол4анию=\"1\" ФлагТолько4тение=\"0\"/>"},
      {L"<ТочкиДоступа><ТочкаДоступа КодТочкиДоступа=\"\"/></ТочкиДоступа>",
       L"<То4киДоступа><То4каДоступа КодТо4киДоступа=\"\"/></То4киДоступа>"},
      // Raw text: a fragment inside a value is rewritten too.
      {L"<П Описание=\"a Значение=b\"/>", L"<П Описание=\"a Зна4ение=b\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.with_letter)));
    // Direction 0 turns the letter spelling into the digit one, and direction 1 turns it back.
    // Each pair is checked both ways, so the rewrite must give back exactly the text it started
    // from.
    EXPECT_EQ(ConvertNameSpelling(c.with_letter, 0), c.with_digit);
    EXPECT_EQ(ConvertNameSpelling(c.with_digit, 1), c.with_letter);
  }
  // Two blanks, or no "=" right after the name: not a name in the sense of the rewrite.
  EXPECT_EQ(ConvertNameSpelling(L"<П  Значение=\"\" Значение =\"\"/>", 0),
            L"<П  Зна4ение=\"\" Значение =\"\"/>");
  // The bare <ТочкиДоступа> of the third case is rewritten, but this start tag followed by an
  // attribute keeps its letter spelling.
  EXPECT_EQ(ConvertNameSpelling(L"<ТочкиДоступа x=\"1\">", 0), L"<ТочкиДоступа x=\"1\">");
}

TEST(XmlDocument, NewDocumentCarriesTheDeclarationAndRoot) {
  XmlNode document = NewXmlDocument(NodeName(kNodeDevice), XmlDeclarationText());
  std::wstring text = XmlText(document);
  // rfind with position 0 is a starts-with test: the declaration must be the very first text of
  // the serialised document.
  EXPECT_EQ(text.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>", 0), 0u) << text;
  XmlNode root = DocumentElement(document);
  ASSERT_TRUE(root);
  EXPECT_EQ(XmlNodeName(root), L"Устройство");

  // With an empty root name and an empty declaration there is no element, and DocumentElement
  // returns an empty node instead of raising.
  XmlNode bare = NewXmlDocument(L"", L"");
  EXPECT_FALSE(DocumentElement(bare));
}

TEST(XmlDocument, MalformedTextIsAStructureError) {
  XmlNode document = CreateXmlDocument();
  // Three failing inputs are tried: a tag left unclosed, an empty text and text without markup.
  // Each must give code 20023.
  for (const wchar_t* text : {L"<Устройство Код=\"1\"><Параметры></Устройство>", L"", L"plain"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    auto failure = CodedFailure([&] { LoadXmlText(document, text); });
    EXPECT_EQ(failure.first, 20023);
    EXPECT_EQ(failure.second.rfind(L"Ошибка структуры конфигурационного файла (", 0), 0u)
        << testing::PrintToString(failure.second);
    // The parser's reason follows the template, not just the position.
    EXPECT_GT(failure.second.size(), std::wstring(L"Ошибка структуры конфигурационного файла ([0:0])").size())
        << testing::PrintToString(failure.second);
  }
}

// Nothing this system reads needs a document type declaration, and entities let a small text
// grow without bound or name files: such texts are refused before the component parses them.
TEST(XmlDocument, DocumentTypeDeclarationsAreRefusedUnparsed) {
  // A real file with a known marker is written so that an external entity, if resolved, would
  // bring SECRET into the error text or the document, where the checks below look for it.
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring secret_path = std::wstring(folder) + L"xml_entity_secret.txt";
  HANDLE file =
      CreateFileW(secret_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "SECRET-CONTENT", 14, &written, nullptr);
  CloseHandle(file);

  // One entity of 5,000 characters referenced 2,000 times: ten million characters.
  std::wstring flat = L"<!DOCTYPE Устройство [<!ENTITY big \"" + std::wstring(5000, L'x') +
                      L"\">]><Устройство Наименование=\"";
  for (int i = 0; i < 2000; ++i) flat += L"&big;";
  flat += L"\"/>";
  // Nine levels each refer ten times to the level before, so e9 would expand to 10^9 copies of
  // "lol", three thousand million characters.
  std::wstring nested = L"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    nested += L"<!ENTITY e" + std::to_wstring(i) + L" \"";
    for (int j = 0; j < 10; ++j) nested += L"&e" + std::to_wstring(i - 1) + L";";
    nested += L"\">";
  }
  nested += L"]><a>&e9;</a>";
  // The entity names the marker file by a file URL, so resolving it would read the file this test
  // just wrote.
  const std::wstring external = L"<!DOCTYPE Устройство [<!ENTITY secret SYSTEM \"file:///" +
                                secret_path + L"\">]><Устройство Наименование=\"&secret;\">"
                                L"&secret;</Устройство>";
  const struct {
    const char* name;
    std::wstring text;
  } cases[] = {
      {"flat expansion", flat}, {"nested expansion", nested}, {"external entity", external}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XmlNode document = CreateXmlDocument();
    // The one-second ceiling means the refusal has to come before any expansion of the entities
    // above.
    const DWORD started = GetTickCount();
    auto failure = CodedFailure([&] { LoadXmlText(document, c.text); });
    EXPECT_LT(GetTickCount() - started, 1000u);
    EXPECT_EQ(failure.first, 20023) << testing::PrintToString(failure.second);
    EXPECT_EQ(failure.second.find(L"SECRET"), std::wstring::npos);
    // The document itself is searched too, not only the message, in case resolved text was kept
    // after the failure.
    EXPECT_EQ(XmlText(document).find(L"SECRET"), std::wstring::npos);
  }
  // EXPECT failures do not return early, so the marker file is removed in every run that got past
  // the ASSERT that created it.
  DeleteFileW(secret_path.c_str());
}

TEST(XmlDocumentEnglish, StructureErrorInTheUsersLanguage) {
  XmlNode document = CreateXmlDocument();
  // This is the same kind of malformed text as above: the code stays 20023 and only the template's
  // language differs.
  auto failure = CodedFailure([&] { LoadXmlText(document, L"<a><b></a>"); });
  EXPECT_EQ(failure.first, 20023);
  EXPECT_EQ(failure.second.rfind(L"Mistake of structure of a configuration file (", 0), 0u)
      << testing::PrintToString(failure.second);
}

// A configuration fragment with Cyrillic names and predicates: Wine's component fails on
// "/Система/...[...]" written without the explicit child axis.
const wchar_t kClasses[] =
    L"<Система><КлассыОборудования>"
    L"<КлассОборудования Идентификатор=\"TDC\" Код=\"7\">"
    L"<Модель Код=\"a\" Библиотека=\"Term.PLU\"/><Модель Код=\"b\" Библиотека=\"x.plu\"/>"
    L"</КлассОборудования>"
    L"<КлассОборудования Идентификатор=\"Other\"><Модель Код=\"c\" Библиотека=\"term.plu\"/>"
    L"</КлассОборудования></КлассыОборудования></Система>";

TEST(XmlDocument, SelectionFillsThePlaceholderAndAppendsTheSuffix) {
  XmlNode document = ParseXmlText(kClasses);
  // The first string fills the pattern's placeholder with a test that Библиотека, folded to lower
  // case, equals term.plu. The second string is appended as a predicate on the class. Model a
  // matches. Model b has another library, and model c lies under class Other, so one node is left.
  XmlNode list = SelectNodesByTag(document, kPathFilteredModels,
                                  L"[(translate(@Библиотека,\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\","
                                  L"\"abcdefghijklmnopqrstuvwxyz\")=\"term.plu\")]",
                                  L"[@Идентификатор=\"TDC\"]");
  std::vector<XmlNode> models = NodeListItems(list);
  ASSERT_EQ(models.size(), 1u);
  EXPECT_EQ(GetAttributeByTag(models[0], kAttrCode, L""), L"a");

  // Relative entries start at the context node.
  XmlNode cls = SelectSingleNodeByTag(document, 17, L"[@Идентификатор=\"Other\"]");
  ASSERT_TRUE(cls);
  // Class Other's only model has no children, so this relative search from cls finds nothing.
  XmlNode none = SelectSingleNodeByTag(cls, kPathModelParams, L"");
  EXPECT_FALSE(none);
  // This path takes no filling, and the suffix "ignored" has no effect: all three models of both
  // classes come back.
  XmlNode all = SelectNodesByTag(document, kPathAnyModel, L"", L"ignored");
  EXPECT_EQ(NodeListItems(all).size(), 3u);
}

TEST(XmlDocument, AttributesByTag) {
  XmlNode document = NewXmlDocument(NodeName(kNodeParam), XmlDeclarationText());
  XmlNode element = DocumentElement(document);
  win::ScopedVariant name = win::ScopedVariant::FromText(L"Порт");
  win::ScopedVariant flag = win::ScopedVariant::FromInt(1);
  win::ScopedVariant empty = win::ScopedVariant::FromText(L"");

  // Four names against three values: the size mismatch is refused before any attribute is written,
  // so Идентификатор stays absent and the default comes back.
  const int four[] = {kAttrIdentifier, kAttrReadOnly, kAttrValue, kAttrHint};
  const VARIANT three[] = {name.Get(), flag.Get(), empty.Get()};
  auto mismatch = CodedFailure([&] { SetAttributesByTag(element, four, three); });
  EXPECT_EQ(mismatch.first, 20000);
  EXPECT_EQ(mismatch.second, L"Размерности массивов аттрибутов и значений не совпадают");
  EXPECT_EQ(GetAttributeByTag(element, kAttrIdentifier, L"none"), L"none");

  // Index 131 is past the attribute table. The pairs before it are already written when the bad
  // index raises, so those partial writes stay on the element.
  const int with_bad[] = {kAttrIdentifier, kAttrReadOnly, 131};
  auto bad = CodedFailure([&] { SetAttributesByTag(element, with_bad, three); });
  EXPECT_EQ(bad.second, L"Индекс имени аттрибута за пределами границы.");
  EXPECT_EQ(GetAttributeByTag(element, kAttrIdentifier, L""), L"Порт");
  EXPECT_EQ(GetAttributeByTag(element, kAttrReadOnly, L""), L"1");

  const int value_only[] = {kAttrValue};
  // A one-element span over the empty text sets the value attribute to an empty string. The getter
  // returns that empty string, not the default; the default comes back only for an attribute that
  // was never set.
  SetAttributesByTag(element, value_only, std::span<const VARIANT>(three + 2, 1));
  EXPECT_EQ(GetAttributeByTag(element, kAttrValue, L"default"), L"");
  EXPECT_EQ(GetAttributeByTag(element, kAttrDefault, L"default"), L"default");

  // A default-constructed node holds no element. Both getters return the default for it, even for
  // the out-of-range tag 5000, without raising.
  XmlNode unassigned;
  EXPECT_EQ(GetAttributeByTag(unassigned, 5000, L"d"), L"d");
  EXPECT_EQ(GetAttributeByName(unassigned, L"Имя", L"d"), L"d");
}

TEST(XmlDocument, IntegerAttributes) {
  const struct {
    const wchar_t* text;
    bool ok;
    int32_t value;
  } cases[] = {{L"12", true, 12},       {L"-3", true, -3},   {L"  7", true, 7},
               {L"", false, 0},         {L"1.5", false, 0},  {L"12a", false, 0},
               {L"2147483647", true, 2147483647}, {L"2147483648", false, 0},
               {L"-2147483648", true, INT32_MIN}, {L"7 ", false, 0},
               {L"$FF", true, 255},     {L"0x10", true, 16}, {L"$", false, 0},
               {L"0xG", false, 0},      {L"$FFFFFFFF", true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    int32_t value = 0;
    EXPECT_EQ(TextToInteger(c.text, value), c.ok);
    // After a refusal the output is not compared, so its value is left unchecked.
    if (c.ok) EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace config
