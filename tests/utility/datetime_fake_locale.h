#pragma once
// A locale whose date and time pictures the test chooses, installed for the
// fixture's life with the date functions' kept formats forgotten around it.

#include <gtest/gtest.h>

#include "platform/locale_pictures.h"
#include "utility/datetime.h"

class FakeLocalePictures : public platform::LocalePictureSource {
public:
    bool Query(platform::LocalePicture kind, wxString& picture) override {
        ++queries;
        if (failing) return false;
        picture = kind == platform::LocalePicture::ShortDate ? shortDate : time;
        return true;
    }
    wxString shortDate = "dd/MM/yyyy";
    wxString time = "HH:mm:ss";
    bool failing = false;
    int queries = 0;
};

class WithFakeLocale : public testing::Test {
protected:
    void SetUp() override { utility::ResetLocaleFormats(); }
    void TearDown() override { utility::ResetLocaleFormats(); }
    // Switches the pictures; the next call asks the locale again.
    void UsePictures(const wxString& shortDate, const wxString& time = "HH:mm:ss") {
        locale.shortDate = shortDate;
        locale.time = time;
        utility::ResetLocaleFormats();
    }

    FakeLocalePictures locale;
    platform::ScopedLocalePictureSource installed{&locale};
};
