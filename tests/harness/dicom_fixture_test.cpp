// The shared DICOM fixture writer against DCMTK's reader: what a test
// describes is what the file holds, and a description that cannot be
// written as it stands fails the test instead of writing a different file.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "harness/dicom_fixture.h"
#include "harness/test_support.h"

namespace {

using testsupport::DicomFixture;

// Answers "(missing)" when the lookup fails, so an absent element shows up in the failure message
// as that text and never matches an expected value.
std::string Text(DcmItem& item, const DcmTagKey& tag) {
    OFString value;
    return item.findAndGetOFStringArray(tag, value).good() ? std::string(value.c_str()) : std::string("(missing)");
}

// Eighteen values fill rows × columns × frames = 2 × 3 × 3. For 8 bits they run from 0 to 17 × 13
// = 221, which fits a byte. For 16 bits they run from 3000 to 3221, inside the 4095 that 12 stored
// bits hold.
DicomFixture ThreeFrames(int bitsAllocated) {
    DicomFixture dicom;
    dicom.sopInstance.clear();  // generated
    dicom.rows = 2;
    dicom.columns = 3;
    dicom.frames = 3;
    dicom.bitsAllocated = bitsAllocated;
    // With 12 stored bits the expected high bit is 11, and with 8 it is 7; the check at the high
    // bit compares it with stored - 1.
    dicom.bitsStored = bitsAllocated == 8 ? 8 : 12;
    for (int i = 0; i < 18; ++i)
        dicom.values.push_back(static_cast<std::uint16_t>(i * 13 + (bitsAllocated == 8 ? 0 : 3000)));
    // The backslash separates the two values of the multi-valued spacing, and the whole array
    // reads back joined the same way.
    dicom.texts = {{DCM_PatientName, "Doe^Jane"}, {DCM_WindowCenter, "2048"}, {DCM_PixelSpacing, "0.2\\0.1"}};
    return dicom;
}

TEST(DicomFixture, TheFileHoldsWhatTheTestDescribed) {
    // The RLE cases need this decoder to change the read data set to native pixels; cleanup at the
    // end of the test undoes it.
    DcmRLEDecoderRegistration::registerCodecs();
    const testsupport::TempDir dir;
    const struct {
        int bitsAllocated;
        E_TransferSyntax syntax;
    } cases[] = {
        {16, EXS_LittleEndianExplicit}, {8, EXS_LittleEndianExplicit}, {16, EXS_RLELossless}, {8, EXS_RLELossless}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bitsAllocated) + " bits, " + DcmXfer(c.syntax).getXferName());
        const DicomFixture dicom = ThreeFrames(c.bitsAllocated);
        // Every case writes the same name, so each write replaces the file of the case before.
        const std::string path = (dir.Path() / "written.dcm").string();
        ASSERT_TRUE(testsupport::WriteDicom(dicom, c.syntax, path));

        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(path.c_str()).good());
        DcmDataset& data = *file.getDataset();
        // The syntax the file was read in, so a writer that fell back to another syntax fails
        // here.
        EXPECT_EQ(data.getOriginalXfer(), c.syntax);
        EXPECT_EQ(Text(data, DCM_SOPClassUID), UID_DigitalIntraOralXRayImageStorageForPresentation);
        EXPECT_EQ(Text(data, DCM_Modality), "IO");
        EXPECT_EQ(Text(data, DCM_PatientName), "Doe^Jane");
        EXPECT_EQ(Text(data, DCM_WindowCenter), "2048");
        EXPECT_EQ(Text(data, DCM_PixelSpacing), "0.2\\0.1");
        EXPECT_EQ(Text(data, DCM_NumberOfFrames), "3");
        EXPECT_EQ(Text(data, DCM_PhotometricInterpretation), "MONOCHROME2");
        Uint16 rows = 0, columns = 0, allocated = 0, stored = 0, high = 0;
        data.findAndGetUint16(DCM_Rows, rows);
        data.findAndGetUint16(DCM_Columns, columns);
        data.findAndGetUint16(DCM_BitsAllocated, allocated);
        data.findAndGetUint16(DCM_BitsStored, stored);
        data.findAndGetUint16(DCM_HighBit, high);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(columns, 3);
        EXPECT_EQ(allocated, c.bitsAllocated);
        EXPECT_EQ(high, stored - 1);
        // A generated instance UID, the same in the file's meta information.
        const std::string instance = Text(data, DCM_SOPInstanceUID);
        // rfind with position 0 matches only at the start, so this checks that the UID begins with
        // the site root.
        EXPECT_EQ(instance.rfind(SITE_INSTANCE_UID_ROOT, 0), 0u) << instance;
        EXPECT_EQ(Text(*file.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), instance);

        // Turns RLE pixel data into native little-endian so that both branches below read plain
        // arrays.
        ASSERT_TRUE(data.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good());
        std::vector<std::uint16_t> pixels;
        if (c.bitsAllocated == 8) {
            const Uint8* bytes = nullptr;
            ASSERT_TRUE(data.findAndGetUint8Array(DCM_PixelData, bytes).good());
            // Only as many samples as the description holds are taken, one byte each, widened to
            // 16 bits for the comparison.
            pixels.assign(bytes, bytes + dicom.values.size());
        } else {
            const Uint16* words = nullptr;
            ASSERT_TRUE(data.findAndGetUint16Array(DCM_PixelData, words).good());
            pixels.assign(words, words + dicom.values.size());
        }
        EXPECT_EQ(pixels, dicom.values);
    }
    DcmRLEDecoderRegistration::cleanup();
}

// Each case changes one thing in the 16-bit three-frame description. The writer must refuse it
// with one non-fatal failure whose message contains the fault text, return false and leave no
// file.
TEST(DicomFixture, ADescriptionThatCannotBeWrittenFailsTheTestAndWritesNothing) {
    const testsupport::TempDir dir;
    const struct {
        const char* fault;
        void (*change)(DicomFixture&);
        // Only the last case overrides the native default.
        E_TransferSyntax syntax = EXS_LittleEndianExplicit;
    } cases[] = {
        {"17 pixels for 18",
         [](DicomFixture& d) {
             d.values.pop_back();
         }},
        {"19 pixels for 18",
         [](DicomFixture& d) {
             d.values.push_back(0);
         }},
        {"allocated bits 12",
         [](DicomFixture& d) {
             // Allocated bits of 12 are refused even though the stored bits (12) would fit in
             // them.
             d.bitsAllocated = 12;
         }},
        {"stored bits 17",
         [](DicomFixture& d) {
             // Stored bits of 17 are more than the 16 allocated.
             d.bitsStored = 17;
         }},
        {"stored bits 0",
         [](DicomFixture& d) {
             d.bitsStored = 0;
         }},
        {"an empty image",
         [](DicomFixture& d) {
             // No rows means rows × columns × frames is 0 while 18 values are still given.
             d.rows = 0;
         }},
        {"pixel 17 holds 300, more than 8 allocated bits hold",
         [](DicomFixture& d) {
             // Only the last pixel goes past 255, and the fault text must name both its index and
             // its value.
             d.bitsAllocated = 8;
             d.bitsStored = 8;
             d.values.assign(18, 7);
             d.values[17] = 300;
         }},
        {"pixel 0 holds 256",
         [](DicomFixture& d) {
             // Here 255 everywhere is the largest allowed value, so only pixel 0, at 256, one past
             // it, trips the check.
             d.bitsAllocated = 8;
             d.bitsStored = 8;
             d.values.assign(18, 255);
             d.values[0] = 256;
         }},
        {"pixels given both as bytes and as values",
         [](DicomFixture& d) {
             // Thirty-six bytes are exactly the 18 values at 2 bytes each, so the sizes agree and
             // only giving both is at fault.
             d.pixels.assign(36, 0);
         }},
        {"the transfer syntax", [](DicomFixture&) {}, EXS_MPEG2MainProfileAtMainLevel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // A fresh description per case keeps one change from carrying into the next.
        DicomFixture dicom = ThreeFrames(16);
        c.change(dicom);
        const std::string path = (dir.Path() / "refused.dcm").string();
        // Starts true so that the false checked below can only come from the call itself.
        bool written = true;
        EXPECT_NONFATAL_FAILURE(written = testsupport::WriteDicom(dicom, c.syntax, path), c.fault);
        EXPECT_FALSE(written);
        EXPECT_FALSE(boost::filesystem::exists(path));
    }
}

// Every item of a file's encapsulated pixel data, the offset table first.
testsupport::Fragments Items(const std::string& path) {
    DcmFileFormat file;
    testsupport::Fragments items;
    testsupport::ReadEncapsulatedItems(path, file, items);
    return items;
}

// Fragments a writer's user coded go into the file as they stand, each an
// item after an empty offset table; an offset table written afterwards is
// made of the items' offsets, and leaves the fragments as they were.
TEST(DicomFixture, FragmentsAreWrittenAsGivenAndTheOffsetTableAsAsked) {
    const testsupport::TempDir dir;
    const std::string path = (dir.Path() / "fragments.dcm").string();
    DicomFixture dicom = ThreeFrames(8);
    dicom.values.clear();
    const testsupport::Fragments fragments = {{1, 2, 3, 4}, {}, {5, 6}};
    ASSERT_TRUE(testsupport::WriteEncapsulatedDicom(dicom, EXS_RLELossless, fragments, path));

    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    EXPECT_EQ(file.getDataset()->getOriginalXfer(), EXS_RLELossless);
    EXPECT_EQ(Text(*file.getDataset(), DCM_NumberOfFrames), "3");
    EXPECT_EQ(Text(*file.getDataset(), DCM_PatientName), "Doe^Jane");
    // The leading empty item is the empty offset table that comes before the fragments.
    testsupport::Fragments expected = {{}};
    expected.insert(expected.end(), fragments.begin(), fragments.end());
    EXPECT_EQ(Items(path), expected);

    // Items at 0, 12 (8 bytes of tag and length after 4 bytes) and 20.
    testsupport::OffsetTable offered;
    ASSERT_TRUE(testsupport::RewriteOffsetTable(path, [&](const testsupport::OffsetTable& items) {
        offered = items;
        // The callback gets the item offsets and answers the table to write: the first and third
        // offsets, plus an arbitrary value that shows any value asked for is written as it stands.
        return testsupport::OffsetTable{items[0], items[2], 0x01020304};
    }));
    EXPECT_EQ(offered, (testsupport::OffsetTable{0, 12, 20}));
    // Three little-endian 32-bit entries: 0, 20 and 0x01020304, which comes out as the bytes 4, 3,
    // 2, 1.
    expected[0] = {0, 0, 0, 0, 20, 0, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(Items(path), expected);

    const struct {
        const char* fault;
        E_TransferSyntax syntax;
        bool withPixels;
    } refused[] = {
        {"is not encapsulated", EXS_LittleEndianExplicit, false},
        {"pixels given beside the fragments", EXS_RLELossless, true},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.fault);
        // A separate name keeps the file written above untouched by the refused writes.
        const std::string refusedPath = (dir.Path() / "refused.dcm").string();
        // The 8-bit description keeps its 18 values, which then stand beside the fragments; the
        // other case uses the description with no values.
        DicomFixture described = c.withPixels ? ThreeFrames(8) : dicom;
        bool written = true;
        EXPECT_NONFATAL_FAILURE(
            written = testsupport::WriteEncapsulatedDicom(described, c.syntax, fragments, refusedPath), c.fault);
        EXPECT_FALSE(written);
        EXPECT_FALSE(boost::filesystem::exists(refusedPath));
    }
}

}  // namespace
