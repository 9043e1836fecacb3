/*
 * Wraps the annotation writer and reader as the built-in AnnotationIo. A process-wide atomic
 * pointer may replace it, and GetAnnotationIo falls back to the built-in whenever that pointer is
 * null.
 */
#include "image/annotation_io.h"

#include <atomic>

#include <tinyxml.h>

#include "annotation/node.h"
#include "annotation/xml/writer.h"
#include "annotation/xml/xml_reader.h"

namespace orvane {

namespace {

class BuiltInAnnotationIo : public AnnotationIo {
public:
    std::unique_ptr<TiXmlElement> WriteGroup(annotation::Node& content, double width, double height) override {
        annotation::Writer writer(width, height);
        content.Accept(writer);
        // The content group's element, unlinked and now ours; none when the
        // group is suppressed.
        return std::unique_ptr<TiXmlElement>(writer.GetRootElement());
    }

    bool ReadGroup(const TiXmlElement& group, annotation::Node& content,
                   const annotation::Calibration& calibration) override {
        annotation::XMLReader reader(group, calibration);
        return reader.Read(content);
    }
};

// Null stands for the built-in; the exchange answers the replaced pointer so that a scope can
// restore it.
std::atomic<AnnotationIo*> current{nullptr};

}  // namespace

AnnotationIo& GetBuiltInAnnotationIo() {
    // Constructed once, on the first call; concurrent first calls wait for that single
    // construction.
    static BuiltInAnnotationIo io;
    return io;
}

AnnotationIo& GetAnnotationIo() {
    AnnotationIo* io = current.load();
    return io != nullptr ? *io : GetBuiltInAnnotationIo();
}

AnnotationIo* SetAnnotationIo(AnnotationIo* io) { return current.exchange(io); }

}  // namespace orvane
