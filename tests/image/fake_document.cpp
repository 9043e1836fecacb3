#include "image/fake_document.h"

#include <gtest/gtest.h>

namespace imagetest {

namespace {

std::string InformationXml(const FakeImage& image) {
    return "<wessomar><imagefile><information><patient/><study/><series/><equipment>"
           "<string key=\"modelname\" value=\"" +
           image.equipmentModel + "\"/><string key=\"softwareversions\" value=\"" + image.softwareVersions +
           "\"/></equipment><instance><image><number key=\"columns\" value=\"" + std::to_string(image.width) +
           "\"/><number key=\"rows\" value=\"" + std::to_string(image.height) +
           "\"/><string key=\"photometricinterpretation\" value=\"" + (image.monochrome ? "MONOCHROME2" : "RGB") +
           "\"/></image></instance></information></imagefile></wessomar>";
}

}  // namespace

boost::shared_ptr<orvane::ImageModel> LoadOnFakeLibrary(const FakeImage& image) {
    proc2dtest::OfferUsualSteps();
    fakewsm::SetImageInformation(InformationXml(image));
    // The depth follows the interpretation written into the text: 8 bits for MONOCHROME2, 24 for
    // RGB.
    fakewsm::SetPicture(proc2dtest::FlatPicture(image.width, image.height, 90, image.monochrome ? 8 : 24));
    boost::shared_ptr<orvane::ImageModel> document(new orvane::ImageModel);
    document->SetPath("/images/p.dcm");
    EXPECT_TRUE(document->Load());
    return document;
}

}  // namespace imagetest
