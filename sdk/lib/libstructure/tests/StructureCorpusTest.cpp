// The MIME structure parser against Python's email package: over the mails
// that libmime's corpus generator writes (mime_corpus.py), the entity and
// header skeleton of the structure tree (content types, known header names
// in order with repeats, parts, attached mails opened) must equal a walk of
// Python's own parse (structure_skeleton.py beside this file).
#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/PythonPeer.h"
#include "libmime/Email.h"
#include "libmime/MemoryStore.h"
#include "libstructure/Mime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace tamrix;

namespace {

// Random mails only: the generator's rare forms follow them.
const unsigned int SKELETON_MAILS = 300;
const unsigned int SKELETON_TIME_LIMIT = 120;

// The same lines as structure_skeleton.py, from the structure tree.
std::string skeletonOf(const base::Tree<structure::Node>& tree)
{
    std::string lines;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const structure::NodeType* type = &it->type();
        if (type != &structure::parser::mime::ENTITY && type != &structure::parser::mime::HEADER)
            continue;
        // Entities above this node; a header's own entity is one of them.
        int depth = type == &structure::parser::mime::HEADER ? -1 : 0;
        for (auto* up = it.node()->parent; up != &tree;) {
            const auto* node = static_cast<const base::Tree<structure::Node>::node_type*>(up);
            if (&node->value.type() == &structure::parser::mime::ENTITY)
                ++depth;
            up = node->parent;
        }
        lines += std::to_string(depth) +
                 (type == &structure::parser::mime::ENTITY ? " entity " : " header ") + it->text() +
                 "\n";
    }
    return lines;
}

int runScript(const base::test::TempDir& dir, const std::string& script)
{
    return dir.run("timeout " + std::to_string(SKELETON_TIME_LIMIT) + " " + test::PythonPeer::PYTHON + " " +
                   script + " . " + std::to_string(SKELETON_MAILS));
}

} // namespace

TEST(StructureCorpusTest, SkeletonEqualsPythonsParse)
{
    if (::access(test::PythonPeer::PYTHON, X_OK) != 0)
        GTEST_SKIP() << test::PythonPeer::PYTHON << " is not installed";
    const base::test::TempDir dir("libstructure-corpus");
    const std::string generator =
        test::PythonPeer::besideSource(__FILE__, "../../../../libraries/libmime/tests/mime_corpus.py");
    ASSERT_EQ(runScript(dir, generator), 0);
    ASSERT_EQ(runScript(dir, test::PythonPeer::besideSource(__FILE__, "structure_skeleton.py")), 0);

    unsigned int multipart = 0;
    unsigned int attached = 0;
    for (unsigned int number = 0; number < SKELETON_MAILS; ++number) {
        char stem[32];
        std::snprintf(stem, sizeof stem, "mail-%03u", number);
        const std::string data = dir.read(std::string(stem) + ".eml");
        ASSERT_FALSE(data.empty()) << stem;
        mime::Email mail;
        mail.parse(base::make_shared<mime::MemoryStore>(data.data(), data.size()),
                   mime::allParserFlags(), mime::Entity::MAX_DEPTH);
        base::Tree<structure::Node> tree;
        structure::parser::mime::scan(tree, mail);
        const std::string mine = skeletonOf(tree);
        EXPECT_EQ(mine, dir.read(std::string(stem) + ".skeleton")) << stem;
        multipart += mine.find("0 entity multipart.") == 0;
        attached += mine.find(" entity message.rfc822") != std::string::npos;
    }
    // The corpus reaches the interesting shapes.
    EXPECT_GT(multipart, 100u);
    EXPECT_GT(attached, 10u);
}
