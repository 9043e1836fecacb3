// The document's annotation tree: the frame groups of a multi-frame image
// and the user group, the annotation document it is written as and read
// from, and the calibration its measurements take. The rendering that draws
// the tree over the picture is image_model_render.cpp.

#include <memory>
#include <string>

#include <boost/lexical_cast.hpp>
#include <tinyxml.h>

#include "annotation/node.h"
#include "annotation/visitor.h"
#include "annotation/xml/document.h"
#include "image/annotation_io.h"
#include "image/image_model.h"

namespace orvane {

namespace {

const std::string kFrameLabel = "frame";
const std::string kUserGroupLabel = "user created annotations";

// A node that draws something of its own: a visible node without children
// whose ancestors up to the content group are visible.
class VisibleLeaf : public annotation::NodePred {
public:
    bool Matches(const annotation::Node& node) const override { return !node.HasChildren() && node.IsVisibleInTree(); }
};

}  // namespace

bool ImageModel::HasAnnotations() const {
    // The loader thread fills the tree; until it is done the tree is not ours to read.
    if (loadRunning_.load(std::memory_order_acquire)) return false;
    return content_->HasChildren();
}

bool ImageModel::HasVisibleAnnotations() const {
    const VisibleLeaf visibleLeaf;
    for (const annotation::Node* child : content_->GetChildren()) {
        if (child->AnyMatch(visibleLeaf)) return true;
    }
    return false;
}

annotation::Node* ImageModel::GetFrameNode(int frameIndex) {
    const std::string id = boost::lexical_cast<std::string>(frameIndex);
    annotation::Node* node = content_->FindById(id);
    if (node == nullptr) {
        node = new annotation::Node(id, nullptr);
        // A new node always goes under another.
        static_cast<void>(content_->AddChild(node));
    }
    node->SetLabel(kFrameLabel);
    return node;
}

void ImageModel::ShowCurrentFrameNode() {
    const int frames = GetFrameCount();
    if (frames < 2) return;
    for (int i = 0; i < frames; ++i) GetFrameNode(i)->SetVisible(i == currentFrame_, false);
}

annotation::Node* ImageModel::GetUserAnnotationGroup() {
    annotation::Node* parent = GetFrameCount() < 2 ? content_ : GetFrameNode(currentFrame_);
    annotation::Node* group = parent->FindByLabel(kUserGroupLabel);
    if (group == nullptr) {
        group = new annotation::Node(std::string(), nullptr);
        group->SetLabel(kUserGroupLabel);
        // A new node always goes under another.
        static_cast<void>(parent->AddChild(group));
    }
    return group;
}

std::string ImageModel::SerializeAnnotations(const wxString&) const { return SerializeContent(GetImageSize()); }

std::string ImageModel::SerializeContent(const wxSize& imageSize) const {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "no"));
    auto* root = new TiXmlElement("quorvel");
    root->SetAttribute("type", "viewer2dannotations");
    root->SetAttribute("version", "1.0");
    document.LinkEndChild(root);
    std::unique_ptr<TiXmlElement> group =
        GetAnnotationIo().WriteGroup(*content_, static_cast<double>(imageSize.x), static_cast<double>(imageSize.y));
    if (group) root->LinkEndChild(group.release());
    TiXmlPrinter printer;
    printer.SetIndent("\t");
    printer.SetLineBreak("\r\n");
    if (!document.Accept(&printer)) return std::string();
    return printer.Str();
}

bool ImageModel::LoadAnnotations(const std::string& text) {
    // The text may come from a package: its nesting is measured before it is parsed.
    TiXmlDocument document;
    const TiXmlElement* group = annotation::ParseAnnotationDocument(text, document);
    if (group == nullptr) return false;

    content_->DeleteChildren();
    content_->MuteNotifications(true);
    // Refused only for an element that is no group, which the parse above
    // has already ruled out.
    static_cast<void>(GetAnnotationIo().ReadGroup(*group, *content_, calibration_));
    content_->SetVisible(true, true);  // muted: nothing is sent
    content_->MuteNotifications(false);
    for (annotation::Node* child : content_->GetChildren()) child->Notify(annotation::Node::ChildAdded);
    return true;
}

void ImageModel::ApplyCalibration() {
    if (!calibrationValid_ || !calibration_.IsInForce()) {
        float x = 0.0f;
        float y = 0.0f;
        if (GetPixelSpacing(x, y)) calibration_ = annotation::Calibration(x, y);
    }
    annotation::CalibrationSetter setter(calibration_);
    root_->Accept(setter);
}

}  // namespace orvane
