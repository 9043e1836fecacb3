// The labels the document gives the image view's overlays, from the values
// of the library (a scriptable stand-in, which answers what the real library
// never gives): the field label from the field value, the image kind and the
// device version; the orientation label from the orientation text and its
// form; the equipment model unless the software is the package maker's own.

#include <string>

#include <gtest/gtest.h>

#include "image/fake_document.h"
#include "proc2d/library_ids.h"

namespace {

namespace ids = proc2d::ids;
using imagetest::FakeImage;
using imagetest::LoadOnFakeLibrary;

class DocumentLabels : public proc2dtest::FakeLibraryTest {};

TEST_F(DocumentLabels, FieldLabelFromTheFieldKindAndDevice) {
    constexpr int kUnanswered = -1;
    struct Case {
        bool monochrome;
        int field;  // kUnanswered: the library gives no field value
        const char* kind;
        const char* device;
        const char* expected;
    };
    const Case cases[] = {
        {true, 0, "CRCEPH", "", "Fi"},       {true, 0, "CEPH", "", ""},      {true, 0, "crceph", "", ""},
        {true, 1, "CEPH", "Ceph V2", "Fi1"}, {true, 1, "CRCEPH", "", "Fi1"}, {true, 1, "CEPH", "Ceph V1", "Fi"},
        {true, 1, "CEPH", "ceph v1", "Fi1"}, {true, 1, "PANO", "", "Fi"},    {true, 1, "ceph", "", "Fi"},
        {true, 2, "PANO", "", "Fi"},         {true, 2, "CRPANO", "", "Fi"},  {true, 2, "CEPH", "", "Fi2"},
        {true, 2, "pano", "", "Fi2"},        {true, 3, "CRPANO", "", "Fi"},  {true, 3, "IO", "", "Fi3"},
        {true, 4, "PANO", "", ""},           {true, -2, "PANO", "", ""},     {true, kUnanswered, "CRCEPH", "", ""},
        {false, 2, "CEPH", "", ""},  // a colour image has none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " kind " << c.kind << " device " << c.device
                                        << (c.monochrome ? "" : " colour"));
        fakewsm::Reset();
        if (c.field != kUnanswered) fakewsm::SetIntegerValue(ids::kIntegerField, c.field);
        fakewsm::SetStringValue(ids::kStringKindCode, c.kind);
        fakewsm::SetStringValue(ids::kStringDeviceVersion, c.device);
        FakeImage image;
        image.monochrome = c.monochrome;
        auto document = LoadOnFakeLibrary(image);
        ASSERT_TRUE(document->IsLoaded());
        EXPECT_EQ(document->GetFieldLabel().utf8_string(), c.expected);
    }
}

// The orientation text gives its first "L", else its first "R", "A" or "P",
// in this order whatever their places in the text; forms 195 and 196 give the
// text whole.
TEST_F(DocumentLabels, OrientationLabelPrefersLThenRThenAThenP) {
    constexpr int kUnanswered = -1;
    struct Case {
        const char* text;
        int form;  // kUnanswered: the library gives no form value
        const char* expected;
    };
    const Case cases[] = {
        {"A L", 0, "L"},     {"R L", 0, "L"},       {"RL", kUnanswered, "L"}, {"P R", 0, "R"},
        {"P\\A", 0, "A"},    {"P", 0, "P"},         {"F H", 0, ""},           {"", 0, ""},
        {"R L", 195, "R L"}, {"A\\F", 196, "A\\F"}, {"R L", 197, "L"},        {"", 195, ""},
        {"l r", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\" form " << c.form);
        fakewsm::Reset();
        if (*c.text != '\0') fakewsm::SetStringValue(ids::kStringOrientation, c.text);
        if (c.form != kUnanswered) fakewsm::SetIntegerValue(ids::kIntegerOrientationForm, c.form);
        auto document = LoadOnFakeLibrary(FakeImage());
        ASSERT_TRUE(document->IsLoaded());
        EXPECT_EQ(document->GetOrientationLabel().utf8_string(), c.expected);
    }
}

// The equipment model is shown unless the software versions begin with the
// package maker's word, in lower or in upper case.
TEST_F(DocumentLabels, EquipmentModelUnlessThePackageMakersSoftware) {
    struct Case {
        const char* versions;
        const char* expected;
    };
    const Case cases[] = {
        {"", "Kestrum 9"},           {"2.1", "Kestrum 9"},       {"sendra 3.0", ""},       {"SENDRA", ""},
        {"Sendra 3.0", "Kestrum 9"}, {"v2 sendra", "Kestrum 9"}, {" sendra", "Kestrum 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "versions \"" << c.versions << "\"");
        fakewsm::Reset();
        FakeImage image;
        image.equipmentModel = "Kestrum 9";
        image.softwareVersions = c.versions;
        auto document = LoadOnFakeLibrary(image);
        ASSERT_TRUE(document->IsLoaded());
        EXPECT_EQ(document->GetEquipmentModel().utf8_string(), c.expected);
    }
}

// A document that is not loaded gives no label, whatever the library holds.
TEST_F(DocumentLabels, NoLabelsBeforeTheLoad) {
    fakewsm::SetIntegerValue(ids::kIntegerField, 2);
    fakewsm::SetStringValue(ids::kStringKindCode, "CEPH");
    fakewsm::SetStringValue(ids::kStringOrientation, "L");
    orvane::ImageModel document;
    EXPECT_TRUE(document.GetFieldLabel().empty());
    EXPECT_TRUE(document.GetOrientationLabel().empty());
    EXPECT_TRUE(document.GetEquipmentModel().empty());
}

}  // namespace
