/*
 * Turns HTML into plain text in three stages: the input is cut at the tag limit, Gumbo parses it
 * into a tree, and a loop with its own stack walks that tree in document order. The walk feeds a
 * TextWriter, which decides about spaces and line ends as pieces arrive. For example, "<p>a
 * <b>b</b></p><p>c</p>" becomes "a b", a line end and "c".
 */
#include "platform/ui/HTMLText.h"

#include "platform/foundation/Text.h"

#include <gumbo.h>

#include <utility>
#include <vector>

namespace ui {

namespace {

// BR is handled in the walk instead, since it breaks a line even where one has just ended. Table
// cells are not listed, so the cells of a row share a line.
bool isBlock(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_LI: case GUMBO_TAG_UL: case GUMBO_TAG_OL:
    case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5:
    case GUMBO_TAG_H6: case GUMBO_TAG_TR: case GUMBO_TAG_TABLE: case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE: case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_HR:
    case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER:
        return true;
    default:
        return false;
    }
}

// ASCII white space only: the bytes of a decoded no-break space do not match and are kept as text.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// White space is held back in pendingSpace_ until a visible character follows, even one from a
// later text node, so "a " and " b" in two nodes give "a b".
class TextWriter {
public:
    void text(const char* s, bool preformatted) {
        for (; *s; ++s) {
            if (!preformatted && isSpace(*s)) {
                pendingSpace_ = true;
                continue;
            }
            // At the start of the text or of a line the held space is dropped.
            if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
            pendingSpace_ = false;
            out_ += *s;
        }
    }
    void lineBreak() {
        // Unconditional, unlike blockEdge(), so two <br> in a row leave an empty line.
        out_ += '\n';
        pendingSpace_ = false;
    }
    // A block starts or ends: it stands on lines of its own.
    void blockEdge() {
        // Adjoining edges, such as one block's end and the next one's start, add a single line end
        // between them.
        if (!out_.empty() && out_.back() != '\n') out_ += '\n';
        pendingSpace_ = false;
    }
    // Moves the text out, so it is called once, at the end.
    std::string result() {
        while (!out_.empty() && out_.back() == '\n') out_.pop_back();
        return std::move(out_);
    }

private:
    std::string out_;
    bool pendingSpace_ = false;
};

}  // namespace

std::string plainTextFromHTML(std::string_view html) {
    std::size_t tags = 0;
    // Every '<' counts, closing tags included: "<p>a</p>" counts as 2. The text is cut just before
    // the first one over the limit.
    for (std::size_t i = 0; i < html.size(); ++i)
        if (html[i] == '<' && ++tags > kMaxTags) {
            html = html.substr(0, i);
            break;
        }
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    if (!output) return {};
    TextWriter writer;

    // Depth-first without recursion; a null node marks the end of an element.
    struct Step {
        const GumboNode* node;
        // Set only on an end marker, whose node is null; it names the element that has ended.
        const GumboNode* closes;
        // How many PRE elements enclose the node, passed down by value so that siblings are
        // unaffected.
        int preformatted;
    };
    std::vector<Step> stack{{output->root, nullptr, 0}};
    while (!stack.empty()) {
        Step step = stack.back();
        stack.pop_back();
        if (step.closes) {
            if (isBlock(step.closes->v.element.tag)) writer.blockEdge();
            continue;
        }
        const GumboNode* node = step.node;
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE:
            writer.text(node->v.text.text, step.preformatted > 0);
            break;
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboVector* children = &node->v.document.children;
            int preformatted = step.preformatted;
            if (node->type != GUMBO_NODE_DOCUMENT) {
                GumboTag tag = node->v.element.tag;
                // Leaves before the children and the end marker are pushed, so the whole subtree
                // is skipped.
                if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_HEAD) break;
                if (tag == GUMBO_TAG_BR) {
                    writer.lineBreak();
                    break;
                }
                if (tag == GUMBO_TAG_PRE) ++preformatted;
                if (isBlock(tag)) writer.blockEdge();
                children = &node->v.element.children;
                // Pushed before the children, so it is popped after all of them and their
                // descendants.
                stack.push_back({nullptr, node, 0});
            }
            // Pushed last to first, so that the first child is popped first.
            for (unsigned i = children->length; i > 0; --i)
                stack.push_back({static_cast<const GumboNode*>(children->data[i - 1]), nullptr, preformatted});
            break;
        }
        default:
            break;
        }
    }
    // The nodes belong to output, so it is freed only once the walk has copied their text.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    // The parser's text is not always UTF-8: a numeric reference past U+10FFFF, or one that ends
    // inside a multi-byte character, can leave a stray byte. Each becomes U+FFFD.
    return fnd::text::validUtf8(writer.result());
}

}  // namespace ui
