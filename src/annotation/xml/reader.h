#pragma once
// Turns an annotation document back into annotation nodes: the creation
// logic, independent of where the attributes come from (XMLReader reads them
// from a parsed document).
//
// Every node is handed to its parent once it is complete; the reader owns
// none of them. Straight and measured lines are remembered under the id they
// had when they were made, perpendicular lines that name a reference wait in
// a pending list, and ResolveReferences connects them after the whole tree
// has been read.
//
// The documents come from packages and are not trusted: the reader keeps the
// limits of limits.h (numbers count only when finite and within the bound,
// point lists end at their limit and where the document's points run out, a
// composite and the whole document take a bounded number of nodes, font sizes
// outside their range are ignored).

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "annotation/calibration.h"
#include "annotation/geometry.h"
#include "annotation/xml/limits.h"

namespace annotation {

class Implant;
class Node;
class OrthoLine;
class Text;

// How ReadPoints ended a point list: kPointsComplete when every "point"
// child was read; at a point whose coordinate could not be read, the code of
// the attribute query that stopped it (the XML library's codes, which are
// never negative: 1 for a coordinate that is missing, or that is not a
// finite number within the document's bound); kPointsAtLimit where the
// shape's or the document's points ran out (limits.h). Whatever was read
// before the end stays in the list.
inline constexpr int kPointsComplete = 0;
inline constexpr int kPointsAtLimit = -1;

class Reader {
public:
    // Not calibrated: both values -1.
    Reader();
    explicit Reader(const Calibration& calibration);
    // Empties the line table and the pending list; deletes no node.
    virtual ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads into the node; false when there is nothing to read.
    [[nodiscard]] virtual bool Read(Node& node) = 0;
    // The current element's "id"; empty in the base.
    virtual std::string GetId();
    // The common attributes of the current element onto the node.
    virtual void ReadCommon(Node& node) = 0;
    // Appends the current element's points up to where the list ends, and
    // answers how it ended (kPointsComplete, a query's code or
    // kPointsAtLimit).
    [[nodiscard]] virtual int ReadPoints(std::vector<Point>& points) = 0;
    // A new text node from the current element.
    virtual Text* ReadText() = 0;
    // True and the radius when the current element has one.
    [[nodiscard]] virtual bool ReadRadius(double& radius) = 0;
    // The current element's "reference", or empty.
    virtual std::string ReadReference() = 0;
    // Gives each pending perpendicular line the line read under its
    // reference id, when there is one.
    virtual void ResolveReferences();
    // The implant's dimensions and flag from the current element.
    virtual void ReadImplant(Implant& implant) = 0;

    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }
    const Calibration& GetCalibration() const { return calibration_; }

    // The creators: each answers a complete new node, or null when the
    // current element does not make one.
    Node* CreateAngle();
    Node* CreateMeasurementAngle();
    Node* CreateArrowLine();
    Node* CreateCircle();
    Node* CreateEllipse();
    Node* CreateRectangle();
    Node* CreateStraightLine();
    Node* CreateMeasurementLine();
    Node* CreateOrthoLine();
    Node* CreateMeasurementOrthoLine();
    Node* CreateLandmark();
    Node* CreatePolyLine();
    Node* CreateMeasurementPolyLine();
    Node* CreateSpline();
    Node* CreateMandibularCanal();
    Node* CreateFreehand();
    Node* CreateImplant();

protected:
    double width_ = 0.0;
    double height_ = 0.0;
    Calibration calibration_;
    // Straight and measured lines by the id they were made with.
    std::map<std::string, Node*> lines_;
    // Perpendicular lines waiting for their reference, in creation order.
    std::vector<OrthoLine*> pending_;

private:
    // The points when there are exactly `count` of them (at least `count`
    // when `atLeast`); false otherwise.
    [[nodiscard]] bool PointsFor(std::vector<Point>& points, std::size_t count, bool atLeast);
};

}  // namespace annotation
