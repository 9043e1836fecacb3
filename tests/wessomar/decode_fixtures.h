#pragma once
// Fixtures of the decoding tests besides the DICOM files they describe
// (written by harness/dicom_fixture.h): the seeds of fuzzing and whole files
// as bytes.

#include <string>
#include <vector>

namespace decodetest {

// Small files of every covered kind (DICOM in each transfer syntax, grey and
// colour; PNG, JPEG, TIFF, BMP) written into a folder as the starting points of
// fuzzing; answers the paths written.
std::vector<std::string> WriteFuzzSeeds(const std::string& folder);

// Whole file as bytes, and writing bytes back.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

}  // namespace decodetest
