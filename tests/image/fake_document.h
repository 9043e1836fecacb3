#pragma once
// Documents over the scriptable stand-in processing library: the values a
// test sets in the stand-in are what the loaded document's library answers,
// including those that the real library never gives (field, orientation
// form, device version, equipment texts).

#include <string>

#include <boost/shared_ptr.hpp>

#include "image/image_model.h"
#include "proc2d/fake_library.h"

namespace imagetest {

// What the stand-in's image information says of the image.
struct FakeImage {
    int width = 40;
    int height = 30;
    bool monochrome = true;
    std::string equipmentModel;
    std::string softwareVersions;
};

// Sets the stand-in's information and picture for the image, then makes a
// document of a plain file and loads it on this thread. The library's values
// (SetIntegerValue, SetStringValue) are set before.
boost::shared_ptr<orvane::ImageModel> LoadOnFakeLibrary(const FakeImage& image);

}  // namespace imagetest
