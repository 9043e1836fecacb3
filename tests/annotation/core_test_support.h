#pragma once
// Test doubles for the annotation core: a listener that records what it hears,
// and a small atomic shape with handle points.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "annotation/drawing_context.h"
#include "annotation/listener.h"
#include "annotation/node.h"

namespace coretest {

using annotation::Node;
using annotation::NodeList;
using annotation::Point;

struct Heard {
    int code = 0;
    Node* node = nullptr;
    bool inList = false;  // delivered through OnNodesChanged
    bool operator==(const Heard& o) const { return code == o.code && node == o.node && inList == o.inList; }
};

class RecordingListener : public annotation::Listener {
public:
    std::vector<Heard> heard;
    std::vector<std::size_t> listSizes;
    // Runs after each recorded single change.
    std::function<void(int, Node*)> onChange;

    void OnNodesChanged(int code, const NodeList& nodes) override {
        listSizes.push_back(nodes.size());
        for (Node* node : nodes) {
            heard.push_back({code, node, true});
        }
    }
    void OnNodeChanged(int code, Node* changed) override {
        heard.push_back({code, changed, false});
        if (onChange) {
            onChange(code, changed);
        }
    }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const Heard& h : heard) {
            codes.push_back(h.code);
        }
        return codes;
    }
    void Clear() {
        heard.clear();
        listSizes.clear();
    }
};

// An atomic shape whose handles are its points; it is hit within the hit
// tolerance of any handle, and its box is the box of its handles.
class Dot : public Node {
public:
    explicit Dot(std::vector<Point> points = {Point()}, const std::string& id = std::string()) : Node(id) {
        handles_ = std::move(points);
        SetAtomic(true);
    }
    Dot(const Dot&) = default;
    Node* Clone() const override { return new Dot(*this); }

    bool HitTest(const Point& local) const override {
        if (!IsInteractive()) {
            return false;
        }
        const double tolerance = GetHitTolerance();
        return std::any_of(handles_.begin(), handles_.end(),
                           [&](const Point& p) { return p.IsNear(local, tolerance); });
    }
    annotation::Rect GetBoundingBox(const annotation::AffineTransform* transform = nullptr) const override {
        return annotation::BoundingRect(handles_, transform);
    }
    annotation::Rect GetDrawnBoundingBox(const annotation::AffineTransform* transform = nullptr) const override {
        return GetBoundingBox(transform);
    }
    int DragHandle(int index, const Point& vector) override {
        if (index < 0 || index >= GetHandleCount()) {
            return -1;
        }
        Notify(ContentChanging);
        handles_[index].x += vector.x;
        handles_[index].y += vector.y;
        Notify(ContentChanged);
        return index;
    }
    // Draws a line through its handles so that drawing tests can see it.
    void Draw(annotation::DrawingContext& context) override {
        for (std::size_t i = 1; i < handles_.size(); ++i) {
            context.DrawLine(handles_[i - 1], handles_[i]);
        }
    }
    Node* AsGroup() override { return nullptr; }
    const Node* AsGroup() const override { return nullptr; }
};

// A predicate from a lambda.
class Pred : public annotation::NodePred {
public:
    explicit Pred(std::function<bool(const Node&)> f) : f_(std::move(f)) {}
    bool Matches(const Node& node) const override { return f_(node); }

private:
    std::function<bool(const Node&)> f_;
};

}  // namespace coretest
