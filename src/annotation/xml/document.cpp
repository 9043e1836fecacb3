/*
 * Builds and parses whole annotation documents. AppendHeader gives both writing paths the same
 * declaration and root. WriteAnnotationDocument lets a Writer walk the group, hangs the resulting
 * element under that root, then prints. ParseAnnotationDocument parses under a depth limit and
 * returns an element owned by the caller's document, so that pointer lives only as long as the
 * document.
 */
#include "annotation/xml/document.h"

#include "annotation/node.h"
#include "annotation/xml/writer.h"
#include "utility/xml.h"

namespace annotation {

namespace {

const char kRootName[] = "quorvel";
const char kDocumentType[] = "viewer2dannotations";
const char kVersion[] = "1.0";
const char kOlderVersion[] = "2.0";
const std::string kIndent = "\t";
const std::string kLineBreak = "\r\n";

// LinkEndChild hands both new elements to the document, which frees them; the returned root stays
// valid only while that document lives.
TiXmlElement* AppendHeader(TiXmlNode& document, const char* version) {
    document.LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", "no"));
    auto* root = new TiXmlElement(kRootName);
    root->SetAttribute("type", kDocumentType);
    root->SetAttribute("version", version);
    document.LinkEndChild(root);
    return root;
}

}  // namespace

TiXmlElement* WriteDocumentHeader(TiXmlNode& document) { return AppendHeader(document, kOlderVersion); }

std::string WriteAnnotationDocument(Node& group, double width, double height) {
    // The document is local and only the printed text leaves, so no element outlives the call.
    TiXmlDocument document;
    TiXmlElement* root = AppendHeader(document, kVersion);
    Writer writer(width, height);
    group.Accept(writer);
    // Linking a null element would hand the library nothing to own and fail;
    // a traversal that wrote nothing leaves the root without a group.
    if (TiXmlElement* written = writer.GetRootElement()) root->LinkEndChild(written);
    TiXmlPrinter printer;
    printer.SetIndent(kIndent.c_str());
    printer.SetLineBreak(kLineBreak.c_str());
    if (!document.Accept(&printer)) return std::string();
    return printer.Str();
}

const TiXmlElement* ParseAnnotationDocument(const std::string& text, TiXmlDocument& document) {
    if (!utility::ParseXmlWithinDepth(text, kMaxDocumentDepth, document)) return nullptr;
    // A text with no element at all, such as only a declaration, yields null here rather than a
    // lookup on nothing.
    const TiXmlElement* first = document.FirstChildElement();
    return first != nullptr ? first->FirstChildElement("group") : nullptr;
}

}  // namespace annotation
