#include "RegisterData.h"

#include "../bridge/Cp1251.h"
#include "../driver/FixedTexts.h"
#include "../platform/unicode.h"
#include "Xml.h"

RegisterData ReadRegisterData(std::string_view xml) {
    RegisterData data;
    XmlDocument document = ParseXml(xml);
    auto take = [&document](const char* name, std::string& field) {
        if (const std::string* value = document.root.Attribute(name)) field = *value;
    };
    take("OrganizationName", data.organisation);
    take("VATIN", data.inn);
    take("AddressSettle", data.address);
    take("PlaceSettle", data.place);
    take("FNSerialNumber", data.storageNumber);
    take("KKTNumber", data.registrationNumber);
    take("KKTSerialNumber", data.serialNumber);
    take("FNSWebSite", data.site);
    take("TaxVariant", data.taxVariant);
    return data;
}

const RegisterData& TheRegisterData() {
    static const RegisterData data = [] {
        std::string_view document = fixed_text::kRegisterDataDocument;
#if defined(_WIN32)
        // The driver's texts are held in the host's code page there.
        std::u16string wide;
        for (char c : document) wide += cp1251::Decode(static_cast<uint8_t>(c));
        return ReadRegisterData(Utf16ToUtf8(wide));
#else
        return ReadRegisterData(document);
#endif
    }();
    return data;
}
