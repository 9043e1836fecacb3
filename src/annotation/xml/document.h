#pragma once
// The annotation document as a whole: its text from a group of nodes, and the
// group element of a text, parsed with the nesting measured first.
//
// A document is the declaration (version "1.0", encoding "utf-8", standalone
// "no"), the root "quorvel" with "type" = "viewer2dannotations" and a
// "version", and inside the root one "group" element (writer.h). It is printed
// with one tab per level and "\r\n" after each line.

#include <string>

#include <tinyxml.h>

#include "annotation/calibration.h"
#include "annotation/xml/limits.h"

namespace annotation {

class Node;

// Appends the declaration and a root element of version "2.0" to the node
// and answers the root.
TiXmlElement* WriteDocumentHeader(TiXmlNode& document);

// The printed document of the group (version "1.0"), the writer made with the
// size. A traversal that writes nothing (a suppressed group) leaves the root
// empty. Empty when the document cannot be printed.
std::string WriteAnnotationDocument(Node& group, double width, double height);

// Parses the text into the document and answers the first child element named
// "group" of the document's first element, whatever that is named; null when
// there is none or the text nests deeper than kMaxDocumentDepth (the document
// is then left empty).
const TiXmlElement* ParseAnnotationDocument(const std::string& text, TiXmlDocument& document);

}  // namespace annotation
