// Reading and writing the configuration documents through the XML helpers.
#include "framework/config/documents.h"
#include "framework/config/name_compare.h"
#include "framework/config/prop_item.h"
#include "framework/config/utilities.h"
#include "framework/config/value_kinds.h"

#include "framework/config/global_id.h"
#include "framework/config/xml_names.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_variant.h"

namespace config {

namespace {

constexpr size_t kHintLimit = 255;

// Multi-line texts are stored on one line: CR LF becomes backslash and "n".
std::wstring StoredForm(std::wstring_view text) { return EscapeText(text, true); }

// Whether the node is a device element: its name, in any letter case.
bool IsDeviceElement(XmlNode& node) {
  const std::wstring name = XmlNodeName(node);
  const std::wstring& device = NodeName(kNodeDevice);
  return name == device || SameName(name, device);
}

// Whether the scope holds the item form: an element named "ComPort" or "Дополнительно"
// (anywhere below it) with child nodes of any kind. One query answers for both names; the
// qualified name is what a search by tag name compares.
bool HasItemFormElement(XmlNode& scope) {
  return static_cast<bool>(
      SelectSingleNode(scope, L".//*[(name()='ComPort' or name()='Дополнительно') and node()]"));
}

NameValueList ReadPairs(XmlNode& context, std::wstring_view query, std::wstring_view name_attribute,
                        std::wstring_view value_attribute) {
  NameValueList pairs;
  XmlNode list = SelectNodes(context, query);
  for (XmlNode& element : NodeListItems(list)) {
    PutNameValue(pairs, GetAttributeByName(element, name_attribute, L""),
                 GetAttributeByName(element, value_attribute, L""));
  }
  return pairs;
}

win::ScopedVariant Text(std::wstring_view text) { return win::ScopedVariant::FromText(text); }

void AppendParameter(XmlNode& document, XmlNode& parent, const ParameterDescription& p,
                     const VARIANT& read_only) {
  XmlNode element = CreateNodeElement(document, kNodeParam);
  win::ScopedVariant name = Text(p.name), caption = Text(p.caption),
                     type = Text(HostTypeText(p.type)), def = Text(p.default_value),
                     hint = Text(StoredForm(p.hint));
  const int indices[] = {kAttrIdentifier, kAttrName, kAttrType, kAttrReadOnly, kAttrDefault,
                         kAttrHint};
  const VARIANT values[] = {name.Get(), caption.Get(), type.Get(), read_only, def.Get(),
                            hint.Get()};
  SetAttributesByTag(element, indices, values);
  AppendChild(parent, element);
}

// Sets the device's attributes and appends its parameters to an element of the document.
void FillDeviceElement(XmlNode& document, XmlNode& element, const DeviceRecord& device) {
  win::ScopedVariant code = Text(GlobalIdToText(device.id)),
                     model = Text(GlobalIdToText(device.model_code)),
                     device_name = Text(device.name), access_point = Text(L"");
  const int indices[] = {kAttrCode, kAttrModelCode, kAttrName, kAttrAccessPoint};
  const VARIANT values[] = {code.Get(), model.Get(), device_name.Get(), access_point.Get()};
  SetAttributesByTag(element, indices, values);

  XmlNode list = CreateNodeElement(document, kNodeParams);
  for (const auto& [parameter, value] : device.parameters) {
    XmlNode item = CreateNodeElement(document, kNodeParam);
    win::ScopedVariant n = Text(parameter), v = Text(value);
    const int pair[] = {kAttrIdentifier, kAttrValue};
    const VARIANT pair_values[] = {n.Get(), v.Get()};
    SetAttributesByTag(item, pair, pair_values);
    AppendChild(list, item);
  }
  AppendChild(element, list);
}

// Whether a text survives as an attribute value of a parsed document: XML has no way to
// write most control characters, the two non-characters or a lone surrogate.
bool XmlCanCarry(std::wstring_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r') return false;
    if (c == 0xFFFE || c == 0xFFFF) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// An attribute as markup. Line breaks and tabs go as character references, which the parser
// keeps where it would turn the characters themselves into blanks.
void AppendAttribute(std::wstring& out, int index, std::wstring_view value) {
  out += L' ';
  out += AttrName(index);
  out += L"=\"";
  for (wchar_t c : value) {
    switch (c) {
      case L'&':
        out += L"&amp;";
        break;
      case L'<':
        out += L"&lt;";
        break;
      case L'>':
        out += L"&gt;";
        break;
      case L'"':
        out += L"&quot;";
        break;
      case L'\t':
        out += L"&#9;";
        break;
      case L'\n':
        out += L"&#10;";
        break;
      case L'\r':
        out += L"&#13;";
        break;
      default:
        out += c;
    }
  }
  out += L'"';
}

// The list document's markup, element for element what FillDeviceElement builds.
std::wstring DeviceListText(std::span<const DeviceRecord> devices) {
  const std::wstring device_tag = NodeName(kNodeDevice);
  const std::wstring params_tag = NodeName(kNodeParams);
  const std::wstring param_tag = NodeName(kNodeParam);
  std::wstring out = L"<?xml " + XmlDeclarationText() + L"?><EquList>";
  for (const DeviceRecord& device : devices) {
    out += L'<' + device_tag;
    AppendAttribute(out, kAttrCode, GlobalIdToText(device.id));
    AppendAttribute(out, kAttrModelCode, GlobalIdToText(device.model_code));
    AppendAttribute(out, kAttrName, device.name);
    AppendAttribute(out, kAttrAccessPoint, L"");
    out += L"><" + params_tag + L'>';
    for (const auto& [parameter, value] : device.parameters) {
      out += L'<' + param_tag;
      AppendAttribute(out, kAttrIdentifier, parameter);
      AppendAttribute(out, kAttrValue, value);
      out += L"/>";
    }
    out += L"</" + params_tag + L"></" + device_tag + L'>';
  }
  return out + L"</EquList>";
}

}  // namespace

void PutNameValue(NameValueList& list, std::wstring_view name, std::wstring_view value) {
  for (auto& entry : list) {
    if (entry.first == name) {
      entry.second.assign(value);
      return;
    }
  }
  list.emplace_back(std::wstring(name), std::wstring(value));
}

std::wstring PrepareDocumentText(std::wstring_view text, TextPreparation preparation) {
  std::wstring prepared(text);
  if (preparation == TextPreparation::kRemoveLineBreaksAndRewrite)
    prepared = ReplaceAll(prepared, L"\r\n", L"", true);
  if (preparation != TextPreparation::kNone) prepared = ConvertNameSpelling(prepared, 0);
  return prepared;
}

XmlNode OpenDocument(const VARIANT& value, TextPreparation preparation) {
  if (std::optional<std::wstring> text = TextIfText(value))
    return ParseXmlText(PrepareDocumentText(*text, preparation));
  if (win::ObjectOf(value)) return XmlNode::FromVariant(value);
  return XmlNode();
}

std::optional<DocumentInput> OpenDocumentInput(const VARIANT& value, TextPreparation preparation) {
  // A parsed text starts at its root element; a document object where the caller stands.
  const bool is_text = TextIfText(value).has_value();
  DocumentInput input;
  input.document = OpenDocument(value, preparation);
  if (!input.document) return std::nullopt;
  input.start = is_text ? DocumentElement(input.document) : input.document;
  return input;
}

namespace {

// Reads the device element `device`; `code` is its "Код" when the caller read it already.
// `item_form_possible` is false when the whole document is known to hold no item form.
DeviceDocumentForm ReadDeviceElement(XmlNode& scope, XmlNode& device, const std::wstring* code,
                                     bool item_form_possible, DeviceDocumentTarget& target) {
  const std::wstring code_text = code ? *code : GetAttributeByTag(device, kAttrCode, L"");
  if (item_form_possible && HasItemFormElement(scope)) {
    target.DeviceIdRead(GlobalIdFromText(code_text));
    target.DeviceNameRead(GetAttributeByTag(device, kAttrHint, L""));
    // The "//" paths run from the document root, whatever element the read started at.
    target.PortSettingsRead(
        ReadPairs(scope, L"//Параметры/ComPort/Item", L"Имя", AttrName(kAttrValue)));
    target.ParametersRead(
        ReadPairs(scope, L"//Параметры/Дополнительно/Item", L"Имя", AttrName(kAttrValue)));
    return DeviceDocumentForm::kItem;
  }

  target.DeviceIdRead(GlobalIdFromText(code_text));
  target.DeviceNameRead(GetAttributeByTag(device, kAttrName, L""));
  GUID model_code = GlobalIdFromText(GetAttributeByTag(device, kAttrModelCode, L""));
  target.ModelCodeRead(model_code);
  NameValueList parameters =
      ReadPairs(device, NodeName(kPathModelParams), AttrName(kAttrIdentifier), AttrName(kAttrValue));
  target.PortSettingsRead(parameters);
  target.ParametersRead(parameters);
  target.ModelDescriptionsDue(model_code);
  return DeviceDocumentForm::kCurrent;
}

}  // namespace

DeviceDocumentForm ReadDevice(XmlNode& scope, XmlNode start, DeviceDocumentTarget& target) {
  XmlNode device = std::move(start);
  if (!device || !IsDeviceElement(device)) {
    device = SelectSingleNodeByTag(scope, kPathAnyDevice, L"");
    if (!device) return DeviceDocumentForm::kNotFound;
  }
  return ReadDeviceElement(scope, device, nullptr, true, target);
}

DeviceDocumentForm ReadDeviceDocument(const VARIANT& document, DeviceDocumentTarget& target) {
  std::optional<DocumentInput> input =
      OpenDocumentInput(document, TextPreparation::kRemoveLineBreaksAndRewrite);
  if (!input) return DeviceDocumentForm::kNotFound;
  return ReadDevice(input->document, input->start, target);
}

bool ReadDeviceListDocument(const VARIANT& document, DeviceListTarget& target) {
  std::optional<DocumentInput> input =
      OpenDocumentInput(document, TextPreparation::kRemoveLineBreaksAndRewrite);
  if (!input) return false;
  target.DevicesReadStarting();
  XmlNode list = SelectNodesByTag(input->document, kPathAnyDevice, L"", L"");
  // A document without any item-form element anywhere spares each device the question. The
  // selection names device elements exactly, so each is read as one.
  XmlNode any_item_form =
      SelectSingleNode(input->document, L"//*[(name()='ComPort' or name()='Дополнительно') and node()]");
  const bool item_form_possible = static_cast<bool>(any_item_form);
  for (XmlNode& element : NodeListItems(list)) {
    const std::wstring code = GetAttributeByTag(element, kAttrCode, L"");
    ReadDeviceElement(element, element, &code, item_form_possible,
                      target.DeviceFor(GlobalIdFromText(code)));
    target.DeviceRead();
  }
  return true;
}

XmlNode WriteDeviceDocument(const DeviceRecord& device) {
  XmlNode document = NewXmlDocument(NodeName(kNodeDevice), XmlDeclarationText());
  XmlNode root = DocumentElement(document);
  FillDeviceElement(document, root, device);
  return document;
}

XmlNode WriteDeviceListDocument(std::span<const DeviceRecord> devices) {
  // The list is written as text and parsed once: a thousand devices built node by node cost
  // tens of thousands of calls into the component. A text the parser would refuse (a value
  // with a character that XML cannot carry) is built node by node as before.
  bool as_text = true;
  for (const DeviceRecord& device : devices) {
    if (!XmlCanCarry(device.name)) as_text = false;
    for (const auto& [name, value] : device.parameters) {
      if (!XmlCanCarry(name) || !XmlCanCarry(value)) as_text = false;
    }
  }
  if (as_text) {
    XmlNode document = CreateXmlDocument();
    LoadXmlText(document, DeviceListText(devices));
    return document;
  }
  XmlNode document = NewXmlDocument(L"EquList", XmlDeclarationText());
  XmlNode root = DocumentElement(document);
  for (const DeviceRecord& device : devices) {
    XmlNode element = CreateNodeElement(document, kNodeDevice);
    FillDeviceElement(document, element, device);
    AppendChild(root, element);
  }
  return document;
}

XmlNode WriteModelParametersDocument(std::span<const ParameterDescription> parameters) {
  XmlNode document = NewXmlDocument(NodeName(kNodeModel), XmlDeclarationText());
  XmlNode root = DocumentElement(document);
  XmlNode list = CreateNodeElement(document, kNodeParams);
  for (const ParameterDescription& p : parameters) {
    AppendParameter(document, list, p, win::ArgBool(p.read_only));
  }
  AppendChild(root, list);
  return document;
}

std::wstring ParameterListText(std::span<const ParameterDescription> parameters) {
  XmlNode document = ParseXmlText(L"<" + NodeName(kNodeParams) + L"/>");
  XmlNode root = DocumentElement(document);
  for (const ParameterDescription& p : parameters) {
    AppendParameter(document, root, p, win::ArgInt(p.read_only ? 1 : 0));
  }
  return XmlText(document);
}

std::vector<XmlNode> SelectRegisteredModels(const VARIANT& document, std::wstring_view library) {
  if (win::Unwrapped(document).vt == VT_EMPTY) return {};
  XmlNode source = OpenDocument(document, TextPreparation::kRewriteNames);
  // Neither a text nor an object: the object helper raises its own error for the value.
  if (!source) source = XmlNode::FromVariant(document);
  std::wstring predicate = L"[@" + AttrName(kAttrLibrary) + L"=\"" + std::wstring(library) + L"\"]";
  XmlNode list = SelectNodesByTag(source, kPathAnyModel, predicate, L"");
  return NodeListItems(list);
}

RegisteredModelRecord ReadRegisteredModel(XmlNode& model) {
  RegisteredModelRecord record;
  record.code = GlobalIdFromText(GetAttributeByTag(model, kAttrCode, L""));
  record.name = GetAttributeByTag(model, kAttrName, L"");
  record.identifier = GetAttributeByTag(model, kAttrIdentifier, L"");
  record.uses_hb = GetAttributeInteger(model, kAttrUsesHB, 0);
  return record;
}

std::vector<ParameterDescription> ReadRegisteredParameters(XmlNode& model) {
  std::vector<ParameterDescription> parameters;
  XmlNode list = SelectNodesByTag(model, kPathModelParams, L"", L"");
  for (XmlNode& element : NodeListItems(list)) {
    ParameterDescription p;
    p.name = GetAttributeByTag(element, kAttrIdentifier, L"");
    p.caption = GetAttributeByTag(element, kAttrName, L"");
    p.type = GetAttributeByTag(element, kAttrType, L"");
    p.read_only = GetAttributeByTag(element, kAttrReadOnly, L"") == L"1";
    p.default_value = GetAttributeByTag(element, kAttrDefault, L"");
    p.hint = GetAttributeByTag(element, kAttrHint, L"").substr(0, kHintLimit);
    parameters.push_back(std::move(p));
  }
  return parameters;
}

ColourSettings& ModuleColourSettings() {
  static ColourSettings colours;
  return colours;
}

void ReadColourSettings(const VARIANT& document, ColourSettings& colours) {
  // Only a document object carries colours; a text is not read for them.
  if (TextIfText(document) || !win::ObjectOf(document)) return;
  XmlNode source = OpenDocument(document, TextPreparation::kNone);
  XmlNode item = SelectSingleNode(source, L"//" + NodeName(kNodeColorItem));
  if (!item) return;
  colours.ColorForm = GetAttributeInteger(item, kAttrColorForm, -1);
  colours.ColorBody = GetAttributeInteger(item, kAttrColorBody, -1);
  colours.ColorButton = GetAttributeInteger(item, kAttrColorButton, -1);
  colours.ColorEdit = GetAttributeInteger(item, kAttrColorEdit, -1);
  colours.ColorBorder = GetAttributeInteger(item, kAttrColorBorder, -1);
  colours.ColorFont = GetAttributeInteger(item, kAttrColorFont, -1);
}

}  // namespace config
