#include "image/annotation_io.h"

#include <atomic>

#include <tinyxml.h>

#include "annotation/node.h"
#include "utility/xml.h"

namespace orvane {

namespace {

// Stands in for the annotation XML writer and reader until they join (see the header).
class BuiltInAnnotationIo : public AnnotationIo {
public:
    std::unique_ptr<TiXmlElement> WriteGroup(annotation::Node& content, double width, double height) override {
        auto group = std::make_unique<TiXmlElement>("group");
        if (!content.GetId().empty()) group->SetAttribute("id", content.GetId());
        if (!content.GetLabel().empty()) group->SetAttribute("label", content.GetLabel());
        utility::SetDoubleAttribute(*group, "width", width);
        utility::SetDoubleAttribute(*group, "height", height);
        return group;
    }

    bool ReadGroup(const TiXmlElement&, annotation::Node&, const annotation::Calibration&) override {
        return true;  // reads nothing until the annotation reader joins
    }

    void FlipText(annotation::Text&) override {}
};

BuiltInAnnotationIo& BuiltIn() {
    static BuiltInAnnotationIo io;
    return io;
}

std::atomic<AnnotationIo*> current{nullptr};

}  // namespace

AnnotationIo& GetAnnotationIo() {
    AnnotationIo* io = current.load();
    return io != nullptr ? *io : BuiltIn();
}

AnnotationIo* SetAnnotationIo(AnnotationIo* io) { return current.exchange(io); }

}  // namespace orvane
