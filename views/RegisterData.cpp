/*
 * Fills one set of particulars from either of two sources: the attributes of an XML document's
 * root or the members of a JSON identity. Both readers walk the same table, which ties each field
 * to its name in either source. TheRegisterData takes the XML way with the driver's own document.
 */
#include "RegisterData.h"

#include "../bridge/Cp1251.h"
#include "../driver/FixedTexts.h"
#include "../platform/unicode.h"
#include "Xml.h"

namespace {

// Each particular under its name in revision 2004's register-data document and
// in the later revisions' TableParametersKKT.
struct Particular {
    std::string RegisterData::*field;
    const char* name2004;
    const char* laterName;
};
// A new field needs a row here, or neither reader fills it.
constexpr Particular kParticulars[] = {
    {&RegisterData::organisation, "OrganizationName", "CompanyName"},
    {&RegisterData::inn, "VATIN", "INN"},
    {&RegisterData::address, "AddressSettle", "SaleAddress"},
    {&RegisterData::place, "PlaceSettle", "SaleLocation"},
    {&RegisterData::storageNumber, "FNSerialNumber", "FNSerialNumber"},
    {&RegisterData::registrationNumber, "KKTNumber", "KKTNumber"},
    {&RegisterData::serialNumber, "KKTSerialNumber", "KKTSerialNumber"},
    {&RegisterData::site, "FNSWebSite", "FNSURL"},
    {&RegisterData::taxVariant, "TaxVariant", "TaxationSystems"},
};

}  // namespace

RegisterData ReadRegisterData(std::string_view xml) {
    RegisterData data;
    XmlDocument document = ParseXml(xml);
    for (const Particular& particular : kParticulars)
        if (const std::string* value = document.root.Attribute(particular.name2004))
            data.*particular.field = *value;
    return data;
}

RegisterData IdentityRegisterData(const JsonValue& identity) {
    RegisterData data;
    for (const Particular& particular : kParticulars) {
        const JsonValue* value = identity.Member(particular.laterName);
        // A member that is not a string is passed over, leaving the field empty.
        if (value && value->kind == JsonValue::Kind::String) data.*particular.field = value->text;
    }
    return data;
}

const RegisterData& TheRegisterData() {
    // Read once, at the first call; the reference stays good for later callers.
    static const RegisterData data = [] {
        std::string_view document = fixed_text::kRegisterDataDocument;
#if defined(_WIN32)
        // The driver's texts are held in the host's code page there.
        std::u16string wide;
        // Decoded byte by byte, then turned into the UTF-8 that ReadRegisterData expects.
        for (char c : document) wide += cp1251::Decode(static_cast<uint8_t>(c));
        return ReadRegisterData(Utf16ToUtf8(wide));
#else
        return ReadRegisterData(document);
#endif
    }();
    return data;
}
