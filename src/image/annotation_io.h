#pragma once
// The seam between the image document and the annotation document format:
// writing a content group as the "group" element of an annotation document
// and reading such an element back into a content group.
//
// The built-in implementation is the annotation document's own writer and
// reader (annotation::Writer, annotation::XMLReader).
// Tests put an implementation of their own in place (SetAnnotationIo) to see
// what the document hands over and when.
//
// Threads: the seam runs on the loader thread. A document's Load, on its
// LoadImageThread, calls WriteGroup (for a DICOM file for processing) and
// then ReadGroup (for the annotation text of the load); outside a load, SerializeAnnotations and LoadAnnotations call
// them on the interface thread. Several documents may load at once, so an
// implementation may be called from several threads at the same time and
// keeps no shared state without a lock of its own. It works only on what it
// is handed: the document's content group, which the interface thread does
// not see before the load is published, and the XML element. It makes and
// touches no toolkit window objects (windows, a window's device context),
// sends no events and never waits for the interface thread; text is measured
// only through the shared measuring context (annotation::DrawingContext),
// which the start-up makes on the interface thread before any load. The
// current implementation is swapped atomically, but a load that has already
// taken it may still be calling it: one put in place stays alive until no
// load can use it.

#include <memory>

#include "annotation/calibration.h"

class TiXmlElement;

namespace annotation {
class Node;
}  // namespace annotation

namespace orvane {

class AnnotationIo {
public:
    virtual ~AnnotationIo() = default;
    // The "group" element of the content group and everything below it, with
    // "width" and "height" = the image size in pixels.
    virtual std::unique_ptr<TiXmlElement> WriteGroup(annotation::Node& content, double width, double height) = 0;
    // Reads the children of a "group" element into the content group, giving
    // every measurement the calibration.
    [[nodiscard]] virtual bool ReadGroup(const TiXmlElement& group, annotation::Node& content,
                                         const annotation::Calibration& calibration) = 0;
};

// The current implementation (the built-in one unless replaced).
AnnotationIo& GetAnnotationIo();
// The built-in implementation, whatever is in place (for an implementation
// that watches the built-in one at work).
AnnotationIo& GetBuiltInAnnotationIo();
// Puts an implementation in place and answers the previous one (null for the
// built-in); null puts the built-in back. The caller keeps ownership.
AnnotationIo* SetAnnotationIo(AnnotationIo* io);

class ScopedAnnotationIo {
public:
    explicit ScopedAnnotationIo(AnnotationIo* io) : previous_(SetAnnotationIo(io)) {}
    ~ScopedAnnotationIo() { SetAnnotationIo(previous_); }
    ScopedAnnotationIo(const ScopedAnnotationIo&) = delete;
    ScopedAnnotationIo& operator=(const ScopedAnnotationIo&) = delete;

private:
    AnnotationIo* previous_;
};

}  // namespace orvane
