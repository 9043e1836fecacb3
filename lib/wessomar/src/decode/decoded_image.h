// What the decoders hand to the processing side: the pixels of one or all frames
// of a file, ready for the processing pipeline, and the file's describing values.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace wessomar {

struct DecodedImage {
    // Total number of frames in the file (value 7), whatever was decoded.
    int frameCount = 1;
    // The decoded frames, in order, starting at firstFrame.
    int firstFrame = 0;
    std::vector<cv::Mat> frames;
    // Monochrome: frames are CV_8UC1 or CV_16UC1 stored values (masked to bits
    // stored, made unsigned), and displayLut maps every such value (index) to
    // the 8-bit display grey with rescale, window and MONOCHROME1 inversion
    // folded in (256 or 65536 entries). Colour: frames are CV_8UC3 in B, G, R
    // order and displayLut is empty.
    bool monochrome = true;
    std::vector<unsigned char> displayLut;
    // Integer, float and string values answered by the value entry points,
    // keyed by their ids; the information XML text.
    std::map<int, int> integers;
    std::map<int, float> floats;
    std::map<int, std::string> strings;
    std::string informationXml;
    // What the frames of one load share (a parsed file and its decoded
    // frames), kept while any image of that load lives.
    std::shared_ptr<const void> keepAlive;
};

}  // namespace wessomar
