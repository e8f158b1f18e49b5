/*
 * Checks that add_xml_text_element appends a named element with escaped text to an element or a
 * document, by printing the tree compactly and, in one case, parsing it again.
 */
#include "core/text/xml_text_element.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace zyn::core {

namespace {

// The null file makes the printer write to memory, and compact mode leaves out line breaks and
// indentation. CStr() points into the printer, so the text is copied out before the printer is
// destroyed.
std::string compact_text(const tinyxml2::XMLDocument& document)
{
    tinyxml2::XMLPrinter printer(nullptr, true);
    document.Print(&printer);
    return printer.CStr();
}

TEST(XmlTextElement, AppendsOneElementWithItsTextInOrder)
{
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("ServerStats");
    document.InsertEndChild(root);
    add_xml_text_element(*root, "Name", "Sir Knight's <Keep> & Co");
    add_xml_text_element(*root, "Players", "12");
    add_xml_text_element(*root, "Empty", "");
    // The apostrophe needs no escaping in element text. The empty text still gives an opening and
    // a closing tag, not "<Empty/>".
    EXPECT_EQ(compact_text(document), "<ServerStats><Name>Sir Knight's &lt;Keep&gt; &amp; Co</Name>"
                                      "<Players>12</Players><Empty></Empty></ServerStats>");

    // The text reads back as it was given.
    tinyxml2::XMLDocument read;
    ASSERT_EQ(read.Parse(compact_text(document).c_str()), tinyxml2::XML_SUCCESS);
    EXPECT_STREQ(read.FirstChildElement("ServerStats")->FirstChildElement("Name")->GetText(),
                 "Sir Knight's <Keep> & Co");
}

TEST(XmlTextElement, TheDocumentItselfTakesAnElement)
{
    tinyxml2::XMLDocument document;
    add_xml_text_element(document, "Answer", "yes");
    EXPECT_EQ(compact_text(document), "<Answer>yes</Answer>");
}

}  // namespace

}  // namespace zyn::core
