// Finding the names of the method and property tables: any letter case under both locales,
// the answers of a walk of the tables with the comparison rule, and the order of the searches
// (table B, A, C for methods; B, A, then the model's parameters for properties; a method
// before a property of the same name).
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/automation/params.h"
#include "framework/config/name_compare.h"
#include "framework/core/base_dll_obj.h"
#include "framework/core/name_index.h"
#include "framework/win/scoped_variant.h"
#include "support/com_environment.h"

namespace core {
namespace {

// Names of the tables as they stand, in the order of the search, with their identifiers.
const struct {
  const wchar_t* name;
  int32_t id;
} kNames[] = {
    {L"КоличествоУстройств", 1},
    {L"DevicesQuantity", 1},
    {L"ВыбратьУстройство", 2},
    {L"ChoiceDevice", 2},
    {L"Результат", 3},
    {L"Result", 3},
    // A later entry with an equal name never wins.
    {L"РЕЗУЛЬТАТ", 4},
    {L"Включить", 5},
    {L"SwitchOn", 5},
};

// What the walk of the table that the index stands for answers.
int32_t Walked(std::wstring_view name, LCID locale) {
  for (const auto& entry : kNames) {
    if (config::SameName(name, entry.name, locale)) return entry.id;
  }
  return -1;
}

void ExpectFoundInAnyCase(LCID locale) {
  NameIndex index(locale);
  for (const auto& entry : kNames) index.Add(entry.name, entry.id);
  const struct {
    const wchar_t* name;
    int32_t id;
  } cases[] = {
      {L"количествоустройств", 1},
      {L"КОЛИЧЕСТВОУСТРОЙСТВ", 1},
      {L"devicesquantity", 1},
      {L"вЫБРАТЬуСТРОЙСТВО", 2},
      {L"CHOICEDEVICE", 2},
      {L"результат", 3},
      {L"РеЗуЛьТаТ", 3},
      {L"switchon", 5},
      {L"ВКЛЮЧИТЬ", 5},
      {L"НетТакогоИмени", -1},
      // A Latin letter that looks Cyrillic makes another name.
      {L"Pезультат", -1},
      {L"", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(index.Find(c.name), c.id);
    EXPECT_EQ(index.Find(c.name), c.id) << "asked again";
    EXPECT_EQ(Walked(c.name, locale), c.id) << "the comparison rule itself";
  }
  // The comparison ignores a soft hyphen, which upper-casing keeps: the rule, not the
  // folding, decides what is found.
  const wchar_t hyphenated[] = L"Резу\u00ADльтат";
  EXPECT_EQ(index.Find(hyphenated), Walked(hyphenated, locale));
}

TEST(NameIndex, NamesAreFoundInAnyCaseAsTheComparisonFindsThem) {
  ExpectFoundInAnyCase(LOCALE_USER_DEFAULT);
  ExpectFoundInAnyCase(kRussianLocale);
}

TEST(NameIndexEnglish, RussianNamesAreFoundInAnyCaseUnderTheEnglishLocale) {
  ASSERT_EQ(PRIMARYLANGID(LANGIDFROMLCID(GetUserDefaultLCID())), LANG_ENGLISH);
  ExpectFoundInAnyCase(LOCALE_USER_DEFAULT);
  ExpectFoundInAnyCase(kRussianLocale);
}

// Spellings are asked about before and after the tables change: no answer may outlive them.
TEST(NameIndex, AnswersFollowTheEntries) {
  NameIndex index(LOCALE_USER_DEFAULT);
  index.Add(L"Результат", 3);
  EXPECT_EQ(index.Find(L"команда"), -1);
  index.Add(L"Команда", 7);
  EXPECT_EQ(index.Find(L"команда"), 7);
  index.Clear();
  EXPECT_EQ(index.Find(L"команда"), -1);
  EXPECT_EQ(index.Find(L"результат"), -1);
}

void SetResult(VARIANT& result, win::ScopedVariant value) {
  VariantClear(&result);
  result = value.Release();
}
// Texts, not numbers: a nonzero number that a method returns is raised as a failure.
void One(void*, SAFEARRAY*, VARIANT& result) {
  SetResult(result, win::ScopedVariant::FromText(L"1"));
}
void Two(void*, SAFEARRAY*, VARIANT& result) {
  SetResult(result, win::ScopedVariant::FromText(L"2"));
}
void Three(void*, SAFEARRAY*, VARIANT& result) {
  SetResult(result, win::ScopedVariant::FromText(L"3"));
}
void Seven(void*, bool, VARIANT& value, std::wstring_view) {
  SetResult(value, win::ScopedVariant::FromText(L"7"));
}

constexpr config::MethodEntry kMethodsA[] = {{L"Первый,First", 1, &One}};
constexpr config::MethodEntry kMethodsC[] = {
    {L"Общий,Common", 1, &Two},
    // Also a property of table A: the method wins.
    {L"Результат,Result", 1, &Three},
};
constexpr config::MethodEntry kMethodsB[] = {{L"ОБЩИЙ,", 1, &One}};
constexpr config::PropertyEntry kPropertiesA[] = {
    {L"Результат", L"Result", L"", L"", true, L"", L"", &Seven},
    {L"Свойство", L"Property", L"", L"", false, L"", L"", &Seven},
};
constexpr config::PropertyEntry kPropertiesB[] = {
    {L"СВОЙСТВО", L"", L"", L"", false, L"", L"", &Seven},
};

TDllObjectBase* g_object = nullptr;

// A plug-in object whose class installs table B, as a terminal plug-in does.
class ObjectWithTableB : public TBaseDllObj {
 public:
  ObjectWithTableB()
      : TBaseDllObj(kMethodsA, kMethodsC, kPropertiesA, &NewList, &g_object, nullptr) {}
  void InstallTableB() { SetTablesB(kMethodsB, kPropertiesB); }

 private:
  static std::unique_ptr<devices::TDevicesList> NewList() {
    return std::make_unique<devices::TDevicesList>(
        [](devices::TDevicesList& list) -> devices::TDeviceItem* {
          return new devices::TDeviceItem(list);
        });
  }
};

class NameLookup : public testing::Test {
 protected:
  void SetUp() override {
    object_ = std::make_unique<ObjectWithTableB>();
    // Before table B exists, so that answers given then are asked for again afterwards.
    EXPECT_EQ(object_->FindMethodId(L"общий"), kMethodBaseC + 0);
    object_->InstallTableB();
    // Parameters of the current model: one shares its name with a property of table A.
    config::TPropList& parameters = object_->Devices().DefaultProperties();
    parameters.AddOrUpdateEntry({L"Свойство", L"", L"", L"Число", false, L"0", L"", nullptr});
    parameters.AddOrUpdateEntry(
        {L"Параметр", L"Parameter", L"", L"Число", false, L"0", L"", nullptr});
    model_parameter_ = parameters.Count() - 1;
  }
  ~NameLookup() override {
    for (automation::TParams* block : blocks_) automation::DestroyParams(block);
  }

  // The value a call of the given kind, with one argument, leaves as its result.
  std::wstring Result(const wchar_t* name, int32_t kind) {
    automation::TParams* block = automation::NewParams();
    blocks_.push_back(block);
    block->Add(win::ScopedVariant().Get());
    block->Add(win::ScopedVariant::FromText(name).Get());
    block->Add(win::ScopedVariant::FromInt(kind).Get());
    block->Add(win::ScopedVariant::FromInt(0).Get());
    object_->CallDispatch(block, nullptr);
    win::ScopedVariant result = win::ScopedVariant::Adopt(block->Get(0));
    return result.Type() == VT_BSTR ? std::wstring(result.Get().bstrVal) : L"(not a text)";
  }

  void ExpectTheOrderOfSearches() {
    struct Case {
      const wchar_t* name;
      int32_t method;
      int32_t property;
    } cases[] = {
        {L"общий", kMethodBaseB + 0, -1},
        {L"COMMON", kMethodBaseC + 0, -1},
        {L"первый", kMethodBaseA + 0, -1},
        {L"результат", kMethodBaseC + 1, kPropertyBaseA + 0},
        {L"RESULT", kMethodBaseC + 1, kPropertyBaseA + 0},
        {L"свойство", -1, kPropertyBaseB + 0},
        {L"property", -1, kPropertyBaseA + 1},
        {L"ПАРАМЕТР", -1, kPropertyBaseModel + model_parameter_},
        {L"parameter", -1, kPropertyBaseModel + model_parameter_},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
      EXPECT_EQ(object_->FindMethodId(c.name), c.method);
      EXPECT_EQ(object_->FindPropertyId(c.name), c.property);
    }
    EXPECT_TRUE(object_->IsCommonMethod(L"результат"));
    EXPECT_TRUE(object_->IsCommonMethod(L"common"));
    EXPECT_FALSE(object_->IsCommonMethod(L"первый"));

    // Read or assigned, a name that is both a method and a property runs the method.
    EXPECT_EQ(Result(L"Результат", 2), L"3");
    EXPECT_EQ(Result(L"result", 3), L"3");
    EXPECT_EQ(Result(L"Свойство", 2), L"7");
  }

  std::unique_ptr<ObjectWithTableB> object_;
  int model_parameter_ = 0;
  std::vector<automation::TParams*> blocks_;
};

TEST_F(NameLookup, MethodsBeforePropertiesAndModelParametersAfterTheTables) {
  ExpectTheOrderOfSearches();
}

class NameLookupEnglish : public NameLookup {};

TEST_F(NameLookupEnglish, TheSameOrderUnderTheEnglishLocale) { ExpectTheOrderOfSearches(); }

}  // namespace
}  // namespace core
