#include "harness/dicom_fixture.h"

#include <algorithm>
#include <mutex>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// What the description fails to be, or empty when it can be written.
std::string Fault(const DicomFixture& fixture) {
    if (fixture.bitsAllocated != 8 && fixture.bitsAllocated != 16) {
        return "allocated bits " + std::to_string(fixture.bitsAllocated) + " (8 or 16 only)";
    }
    if (fixture.bitsStored < 1 || fixture.bitsStored > fixture.bitsAllocated) {
        return "stored bits " + std::to_string(fixture.bitsStored);
    }
    if (fixture.rows < 1 || fixture.columns < 1 || fixture.frames < 1) return "an empty image";
    const auto expected = static_cast<std::size_t>(fixture.rows) * fixture.columns * fixture.frames;
    if (fixture.pixels.size() != expected) {
        return std::to_string(fixture.pixels.size()) + " pixels for " + std::to_string(expected);
    }
    // Words hold any value of std::uint16_t; bytes would keep only the low 8
    // bits of a larger one and so write a different picture.
    if (fixture.bitsAllocated == 8) {
        const auto wide =
            std::find_if(fixture.pixels.begin(), fixture.pixels.end(), [](std::uint16_t value) { return value > 255; });
        if (wide != fixture.pixels.end()) {
            return "pixel " + std::to_string(wide - fixture.pixels.begin()) + " holds " + std::to_string(*wide) +
                   ", more than 8 allocated bits hold";
        }
    }
    if (fixture.transferSyntax != EXS_LittleEndianExplicit && fixture.transferSyntax != EXS_RLELossless) {
        return std::string("the transfer syntax ") + DcmXfer(fixture.transferSyntax).getXferName();
    }
    return std::string();
}

void PutPixelData(DcmDataset& data, const DicomFixture& fixture) {
    if (fixture.bitsAllocated == 8) {
        std::vector<Uint8> bytes(fixture.pixels.begin(), fixture.pixels.end());
        data.putAndInsertUint8Array(DCM_PixelData, bytes.data(), static_cast<unsigned long>(bytes.size()));
    } else {
        data.putAndInsertUint16Array(DCM_PixelData, fixture.pixels.data(),
                                     static_cast<unsigned long>(fixture.pixels.size()));
    }
}

}  // namespace

bool WriteDicomFixture(const std::string& path, const DicomFixture& fixture) {
    const std::string fault = Fault(fixture);
    if (!fault.empty()) {
        ADD_FAILURE() << "cannot write " << path << ": " << fault;
        return false;
    }
    DcmFileFormat file;
    DcmDataset* data = file.getDataset();
    char generated[100];
    data->putAndInsertString(DCM_SOPClassUID, fixture.sopClass.c_str());
    data->putAndInsertString(DCM_SOPInstanceUID, fixture.sopInstance.empty()
                                                     ? dcmGenerateUniqueIdentifier(generated, SITE_INSTANCE_UID_ROOT)
                                                     : fixture.sopInstance.c_str());
    data->putAndInsertString(DCM_Modality, fixture.modality.c_str());
    data->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(fixture.rows));
    data->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(fixture.columns));
    data->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    data->putAndInsertUint16(DCM_BitsAllocated, static_cast<Uint16>(fixture.bitsAllocated));
    data->putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(fixture.bitsStored));
    data->putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(fixture.bitsStored - 1));
    data->putAndInsertUint16(DCM_PixelRepresentation, 0);
    if (fixture.frames > 1) data->putAndInsertString(DCM_NumberOfFrames, std::to_string(fixture.frames).c_str());
    for (const auto& [tag, value] : fixture.texts) data->putAndInsertString(tag, value.c_str());
    PutPixelData(*data, fixture);
    if (fixture.transferSyntax == EXS_RLELossless) {
        static std::once_flag registered;
        std::call_once(registered, [] { DcmRLEEncoderRegistration::registerCodecs(); });
        DcmRLERepresentationParameter parameter;
        const OFCondition encoded = data->chooseRepresentation(fixture.transferSyntax, &parameter);
        if (encoded.bad()) {
            ADD_FAILURE() << "cannot encode " << path << ": " << encoded.text();
            return false;
        }
    }
    const OFCondition saved = file.saveFile(path.c_str(), fixture.transferSyntax);
    if (saved.bad()) {
        ADD_FAILURE() << "cannot write " << path << ": " << saved.text();
        return false;
    }
    return true;
}

}  // namespace testsupport
