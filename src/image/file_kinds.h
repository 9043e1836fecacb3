#pragma once
// The kinds of file the viewer opens, told by the extension: an image package
// ("sendra"), a file of the DICOM-for-processing kinds, or any other image
// file; and the shared tables of image-kind codes and classification names.

#include <string>

#include <wx/string.h>

namespace orvane {

// Image-kind codes, as the processing library answers them.
const std::string kKindCeph = "CEPH";
const std::string kKindPano = "PANO";
const std::string kKindKestrum = "KESTRUM";
const std::string kKindCrCeph = "CRCEPH";
const std::string kKindCrPano = "CRPANO";
const std::string kKindCrIo = "CRIO";
const std::string kKindStv = "STV";
const std::string kKindCt3d = "CT_3D";
const std::string kKindDx = "DX";
const std::string kKindIo = "IO";
const std::string kKindVl = "VL";
const std::string kKindSc = "SC";
const std::string kKindCr = "CR";
const std::string kKindCt = "CT";
const std::string kKindFms = "FMS";

// Classification names.
const std::string kClassVolume = "Volume";
const std::string kClassModel = "Model";
const std::string kClassRestore = "Restore";
const std::string kClassCephalometric = "Cephalometric";
const std::string kClassPanoramic = "Panoramic";
const std::string kClassIntraoral = "Intraoral";
const std::string kClassExtraoralColor = "Extraoral Color";
const std::string kClassIntraoralColor = "Intraoral Color";
const std::string kClass3d = "3D";
const std::string kClassNotClassified = "Not Classified";

// The open-file wildcard of the file kinds.
const wxString kOpenFileWildcard =
    "DICOM For Processing|*.sendra;*.dx;*.dxfp;*.io;*.iofp;*.sc;*.vl;*.kestrum;*.pano;*.ceph;*.stv;*.fms;*.crio;"
    "*.crpano;*.crceph;*.csendra|DICOM For Presentation|*.dcm|Other image files|*.tif;*.tiff;*.jpg;*.bmp;*.png;*.dng|"
    "All files|*.*";

// The extension of the path's name (the text after the last point; empty when none).
wxString GetFileExtension(const wxString& path);
// The name without folder and extension.
wxString GetFileName(const wxString& path);
// The extension is "sendra", without regard to case.
bool IsSendraPackage(const wxString& path);
// The extension, lower-cased, is one of "dx", "dxfp", "io", "iofp", "sc", "vl",
// "kestrum", "pano", "ceph", "stv", "crio", "crpano", "crceph", "csendra".
bool IsDicomForProcessingFile(const wxString& path);
// The extension, lower-cased, is one of "jpg", "png", "bmp", "tif", "tiff".
bool IsOtherImageFile(const wxString& path);

}  // namespace orvane
