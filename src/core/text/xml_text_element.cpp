/*
 * Adds a named element with one text child; the node's own document creates both, as tinyxml2
 * nodes belong to their document.
 */
#include "core/text/xml_text_element.h"

#include <tinyxml2.h>

namespace zyn::core {

void add_xml_text_element(tinyxml2::XMLNode& node, const char* name, const char* text)
{
    tinyxml2::XMLDocument* document = node.GetDocument();
    tinyxml2::XMLElement* element = document->NewElement(name);
    node.InsertEndChild(element);
    element->InsertEndChild(document->NewText(text));
}

}  // namespace zyn::core
