#pragma once
// Building XML answers (the server statistics): one element holding one text.

namespace tinyxml2 {
class XMLNode;
}

namespace zyn::core {

// Appends <name>text</name> to the node, an element or the document itself.
// The text is stored as given; the writer escapes what XML needs.
void add_xml_text_element(tinyxml2::XMLNode& node, const char* name, const char* text);

}  // namespace zyn::core
