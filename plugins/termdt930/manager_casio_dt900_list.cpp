// The Casio device list: the terminal model, its two connection parameters and the texts of the
// driver's codes.
#include <iterator>

#include "framework/automation/identifiers.h"
#include "framework/core/base_dll_tdc.h"
#include "plugins/termdt930/manager_casio_dt900.h"
#include "plugins/termdt930/terminal_exchange.h"

namespace termdt930 {
namespace {

// The two parameters this list adds to the common ones. ConfigurePort and the settings dialog read
// them by these exact names, so a rename must change all three places. The defaults are 0
// (infrared) for the method and 1 for the port number.
constexpr config::PropertyEntry kCasioParameters[] = {
    {L"СпособСвязи", L"", L"Способ связи", L"Integer", false, L"0",
     L"Способ связи: 0 - IRDA, 1 - Bluetooth/COM порт", &core::DeviceParameterProperty},
    {L"НомерПорта", L"", L"Номер порта", L"Integer", false, L"1", L"Номер Bluetooth/COM порта",
     &core::DeviceParameterProperty},
};
// Compile-time check that each entry fits config::AllWithinLimits, so a wrong entry fails the
// build rather than the registration.
static_assert(config::AllWithinLimits(kCasioParameters));

// Indexed by driver code: the text at position n belongs to code n. The order must therefore
// follow CasioCode, for example 12 is the link timeout and 13 the missing library.
constexpr const wchar_t* kCodeTexts[] = {
    L"Операция выполнена успешно",
    L"Порт недоступен",
    L"Нет связи",
    L"Устройство не обнаружено",
    L"Неверный тип параметра",
    L"Недопустимое значение параметра",
    L"Ошибка в данных",
    L"Внутренняя ошибка",
    L"Отмена действия",
    L"Exeption",
    L"Ошибка обмена данными",
    L"Нет связи с терминалом",
    L"Связь НЕ была установлена. Превышено время ожидания",
    L"Отсутствует библиотека HRP.dll",
    L"В терминале отсутствуют накладные",
    L"В накладных нет ни одной записи",
};
// The sixteen texts cover codes 0 to 15; kTerminalBusy (17) lies outside them and gets its own
// text in CasioErrorText.
static_assert(std::size(kCodeTexts) == 16);

}  // namespace

std::wstring CasioErrorText(int32_t code) {
  // Example: 12 lies within 0 to 15 and returns the timeout text; -1 and 16 fall through, and 16
  // ends at the undefined-error text.
  if (code >= 0 && code < static_cast<int32_t>(std::size(kCodeTexts))) return kCodeTexts[code];
  if (code == kTerminalBusy) return L"Терминал занят: обмен данными с ним еще не закончен";
  return L"Неопределенная ошибка";
}

TManagerCasio_DT900List::TManagerCasio_DT900List()
    : TDevicesList([](devices::TDevicesList& list) -> devices::TDeviceItem* {
        // Every device the host adds to this list is created by this factory, bound to the list.
        return new TManagerCasio_DT900(list);
      }) {
  Models.RegisterBaseModel(automation::kModelCasioDt930, L"Casio DT-930 с прошивкой HRP", 1, 0, 0,
                           0, 0, L"", L"Casio_DT930", L"ТСД", L"Терминалы сбора данных");
  PortGroupFlags.LineSettings = false;
  PortGroupFlags.FlowControl = false;
  // After the two common parameters that came with the base list.
  AddParameterRecords(kCasioParameters, static_cast<int>(std::size(kCasioParameters)));
}

// The same table the devices use, so any code, the busy one included, gets the same text here.
void TManagerCasio_DT900List::ErrorText(int32_t code, std::wstring& text) {
  text = CasioErrorText(code);
}

std::unique_ptr<devices::TDevicesList> NewCasioList() {
  return std::make_unique<TManagerCasio_DT900List>();
}

}  // namespace termdt930
