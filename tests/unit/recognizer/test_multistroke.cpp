// Multistroke templates: permutations, unistroke expansion, the start-angle filter.
#include <gtest/gtest.h>

#include <set>

#include "RecognizerTestUtil.h"
#include "recognizer/GeometricRecognizer.h"

using namespace DollarRecognizer;
using namespace bwtest;

namespace {

// Checks how multistroke templates grow into unistrokes and how a drawn stroke is matched against
// them. Templates are first added or loaded, then activated by name, and activation builds a
// unistroke for every stroke order combined with every choice of directions: k! times 2^k for k
// strokes. Matching uses the activated unistrokes only, so recognizing before activation finds
// nothing. Activating again appends to the lists instead of replacing them, which is why tests
// that index them begin with a new recognizer.
TEST(Multistroke, HeapPermuteMakesEveryOrderOnce) {
    GeometricRecognizer r;
    for (int k : {1, 2, 3, 4}) {
        GeometricRecognizer g;
        MultiStrokePath strokes(k, Path2D{{0, 0}, {1, 1}});
        g.addMultiStrokesTemplate("x", strokes);
        // Activation runs the permutation for the template's stroke count.
        CaptureOutput quiet;
        g.activateMultiStrokesTemplates({"x"});
        const auto& orders = g.getStrokeOrders();
        std::set<std::vector<int>> distinct(orders.begin(), orders.end());
        const std::size_t factorial = k == 1 ? 1 : k == 2 ? 2 : k == 3 ? 6 : 24;
        EXPECT_EQ(orders.size(), factorial);
        EXPECT_EQ(distinct.size(), factorial);
        EXPECT_EQ(g.getMultiStrokeUnistrokes()[0].size(), factorial << k);
    }
}

TEST(Multistroke, BuiltInsExpandIntoNamedUnistrokes) {
    GeometricRecognizer r;
    r.loadMultistrokeTemplates();
    ASSERT_EQ(r.getMultiStrokeTemplates().size(), 6u);
    const char* names[] = {"T", "X", "P", "D", "I", "N"};
    const std::size_t strokeCounts[] = {2, 2, 2, 2, 3, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.getMultiStrokeTemplates()[i].name, names[i]);
        EXPECT_EQ(r.getMultiStrokeTemplates()[i].strokes.size(), strokeCounts[i]);
    }

    CaptureOutput out;
    r.activateMultiStrokesTemplates({"T", "I"});
    // The count is of templates loaded, 6, not of the two being activated.
    EXPECT_EQ(out.text(), "No. of templates in Multi-Stroke database 6\n");
    const auto& lists = r.getMultiStrokeUnistrokes();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].size(), 8u);
    EXPECT_EQ(lists[1].size(), 48u);
    for (const GestureTemplate& u : lists[1]) {
        EXPECT_EQ(u.name, "I");
        EXPECT_EQ(u.points.size(), 192u);
        // Two numbers, x and y, for each of the 192 points.
        EXPECT_EQ(u.vector.size(), 384u);
        EXPECT_NEAR(std::hypot(u.startUnitVector.x, u.startUnitVector.y), 1.0, 1e-12);
    }

    r.activateMultiStrokesTemplates({"T", "I"});  // appended again
    EXPECT_EQ(r.getMultiStrokeUnistrokes().size(), 4u);
}

TEST(Multistroke, MakeUnistrokesCoversOrdersAndDirections) {
    GeometricRecognizer r;
    const MultiStrokePath strokes = {{{0, 0}, {10, 0}}, {{5, 0}, {5, 20}}};
    r.addMultiStrokesTemplate("T", strokes);
    CaptureOutput quiet;
    r.activateMultiStrokesTemplates({"T"});
    // Called after activation, which has worked out the orders for two strokes.
    const std::vector<Path2D> all = r.MakeUnistrokes(strokes);
    ASSERT_EQ(all.size(), 8u);
    // Flattening each path into doubles gives the set an ordering to compare by. The two strokes
    // differ and neither is symmetric, so a repeated order or direction would leave fewer than
    // eight entries.
    std::set<std::vector<double>> distinct;
    for (const Path2D& p : all) {
        ASSERT_EQ(p.size(), 4u);
        std::vector<double> flat;
        for (const Point2D& q : p) flat.insert(flat.end(), {q.x, q.y});
        distinct.insert(flat);
    }
    EXPECT_EQ(distinct.size(), 8u);
    // Both strokes joined end to end, 2 + 2 points, with none added or dropped.
    EXPECT_EQ(r.CombineStrokes(strokes).size(), 4u);
}

TEST(Multistroke, RecognisesATAndFiltersByStartDirection) {
    GeometricRecognizer r;
    r.loadMultistrokeTemplates();
    {
        // The templates are loaded but not yet activated. The block ends this capture before the
        // next one starts, because the destructor clears the one shared sink and would silence a
        // capture created in the meantime.
        CaptureOutput out;
        EXPECT_EQ(r.Multirecognize({{{0, 0}, {9, 9}}}, "protractor").name, "Unknown");
        EXPECT_EQ(out.text(), "using protactor\nNo templates loaded so no symbols to match.\n");
    }
    CaptureOutput quiet;
    r.activateMultiStrokesTemplates({"T", "X", "P", "D", "I", "N"});

    // A T: the bar left to right, then the stem downward (screen coordinates).
    const MultiStrokePath t = {straight({100, 100}, {300, 100}, 10),
                               straight({200, 104}, {200, 330}, 12)};
    for (const char* method : {"protractor", "golden"}) {
        const RecognitionResult res = r.Multirecognize(t, method);
        EXPECT_EQ(res.name, "T") << method;
    }

    // Starting diagonally, 45 degrees from every way a T can start.
    const Path2D odd = straight({500, 500}, {300, 300}, 30);
    // With only T active, no other letter can match the diagonal. Every candidate should fall to
    // the start-angle filter, leaving the no-match result: "Unknown" with score 1.0.
    GeometricRecognizer onlyT;
    onlyT.loadMultistrokeTemplates();
    onlyT.activateMultiStrokesTemplates({"T"});
    const RecognitionResult res = onlyT.Multirecognize({odd}, "protractor");
    EXPECT_EQ(res.name, "Unknown");
    EXPECT_EQ(res.score, 1.0);
}

}  // namespace
