/*
 * Keeps a shape's point list and its handle list in step. Each mutator edits both vectors at the
 * same index and then calls PointsChanged, which recentres the position on the centroid and hands
 * over to OnPointsChanged for subclass caches. ContentChanging and ContentChanged bracket each
 * change, with the edit and PointsChanged between them.
 */
#include "annotation/shapes/multi_point_shape.h"

namespace annotation {

namespace {
constexpr std::size_t kReservedPoints = 10;
}  // namespace

// The reservation only avoids early reallocations; it places no limit on the count.
MultiPointShape::MultiPointShape() { points_.reserve(kReservedPoints); }

MultiPointShape::MultiPointShape(const MultiPointShape& other)
    : Drawable(other), points_(other.points_), closed_(other.closed_) {
    UpdateHandles();
}

void MultiPointShape::AppendPoint(const Point& point) {
    const Point value = point;  // the reference may point into points_
    Notify(ContentChanging);
    points_.push_back(value);
    handles_.push_back(value);
    PointsChanged();
    Notify(ContentChanged);
}

void MultiPointShape::AppendPoints(const std::vector<Point>& points) {
    if (points.empty()) return;
    // The list may be the shape's own points or handles, which grow here: it
    // is copied first then (and only then, a path's list can be long).
    const bool own = &points == &points_ || &points == &handles_;
    const std::vector<Point> copy = own ? points : std::vector<Point>();
    const std::vector<Point>& values = own ? copy : points;
    Notify(ContentChanging);
    points_.insert(points_.end(), values.begin(), values.end());
    handles_.insert(handles_.end(), values.begin(), values.end());
    PointsChanged();
    Notify(ContentChanged);
}

bool MultiPointShape::RemovePoint(int index) {
    if (points_.empty()) return false;
    const int count = GetPointCount();
    if (index >= 0 && index < count) {
        Notify(ContentChanging);
        points_.erase(points_.begin() + index);
        // The guard keeps the erase within handles_ when it is shorter than points_.
        if (static_cast<std::size_t>(index) < handles_.size()) handles_.erase(handles_.begin() + index);
    } else if (index == -1) {
        Notify(ContentChanging);
        points_.pop_back();
        // Resizing rather than popping also drops any handles kept after the points. Three points
        // with four handles leave two of each.
        handles_.resize(points_.size());
    } else {
        return false;
    }
    PointsChanged();
    Notify(ContentChanged);
    return true;
}

const Point* MultiPointShape::GetPointAt(int index) const {
    if (index < 0 || index >= GetPointCount()) return nullptr;
    return &points_[static_cast<std::size_t>(index)];
}

Point MultiPointShape::GetPoint(int index) const {
    const Point* point = GetPointAt(index);
    return point != nullptr ? *point : Point();
}

void MultiPointShape::UpdateHandles() { handles_ = points_; }

Point MultiPointShape::GetCentroid() const {
    if (points_.empty()) return Point();
    double x = 0.0;
    double y = 0.0;
    for (const Point& p : points_) {
        x += p.x;
        y += p.y;
    }
    const double count = static_cast<double>(points_.size());
    // Points (0, 0), (4, 0) and (2, 6) sum to (6, 6) and give (2, 2).
    return Point(x / count, y / count);
}

void MultiPointShape::OnPointsChanged() {}

void MultiPointShape::PointsChanged() {
    SetPosition(GetCentroid());
    OnPointsChanged();
}

void MultiPointShape::Assign(const Node& source) {
    const auto* other = dynamic_cast<const MultiPointShape*>(&source);
    if (other == nullptr || other == this) return;
    Node::Assign(source);
    points_ = other->points_;
    closed_ = other->closed_;
    UpdateHandles();
}

int MultiPointShape::DragHandle(int index, const Point& vector) {
    if (index < 0 || index >= GetPointCount()) return index;
    Notify(ContentChanging);
    Point& point = points_[static_cast<std::size_t>(index)];
    point.x += vector.x;
    point.y += vector.y;
    // The handle takes the value after the addition, so handle and point stay equal.
    if (static_cast<std::size_t>(index) < handles_.size()) handles_[static_cast<std::size_t>(index)] = point;
    PointsChanged();
    Notify(ContentChanged);
    return index;
}

void MultiPointShape::SetPoint(int index, const Point& point) {
    if (points_.empty()) return;
    const Point value = point;
    Notify(ContentChanging);
    // The target starts one past the end, meaning "unset". An index that is neither valid nor -1
    // leaves it there, which skips the write and PointsChanged, yet both notifications are still
    // sent.
    std::size_t target = points_.size();
    if (index >= 0 && index < GetPointCount()) {
        target = static_cast<std::size_t>(index);
    } else if (index == -1) {
        target = points_.size() - 1;
    }
    if (target < points_.size()) {
        points_[target] = value;
        if (target < handles_.size()) handles_[target] = value;
        PointsChanged();
    }
    Notify(ContentChanged);
}

}  // namespace annotation
