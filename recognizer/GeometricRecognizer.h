// GeometricRecognizer: the single-stroke matcher (Protractor, or the golden-section $1 search)
// and its multistroke extension, plus the built-in template set and its activation.
// Owns its template lists; owns no I/O beyond the two diagnostic lines on standard output.
// Every operation takes its own copy of a path and returns a new one.
#pragma once

#include <string>
#include <vector>

#include "recognizer/GeometricRecognizerTypes.h"

namespace DollarRecognizer {

class GeometricRecognizer {
  public:
    GeometricRecognizer();

    // --- matching ---
    // The nearest active template to a raw stroke. "protractor" selects Protractor; any other
    // method name selects the golden-section search.
    RecognitionResult recognize(Path2D points, const std::string& method);

    // --- normalisation ---
    Path2D normalizePath(Path2D points);
    Path2D resample(Path2D points);
    Path2D rotateToZero(Path2D points);
    Path2D rotateBy(Path2D points, double rotation);  // radians
    Path2D scaleToSquare(Path2D points);
    Path2D translateToOrigin(Path2D points);

    // --- geometry ---
    Point2D centroid(const Path2D& points);
    Rectangle boundingBox(const Path2D& points);
    double pathLength(const Path2D& points);
    // Mean point-to-point distance; counts the shorter path's points.
    double pathDistance(const Path2D& pts1, const Path2D& pts2);
    double getDistance(Point2D p1, Point2D p2);
    double distanceAtAngle(Path2D points, const GestureTemplate& aTemplate, double rotation);
    double distanceAtBestAngle(const Path2D& points, const GestureTemplate& T);

    // --- Protractor ---
    std::vector<double> vectorize(const Path2D& points);
    std::vector<double> Vectorize(const Path2D& points, bool oSensitive);
    double optimalCosineDistance(const std::vector<double>& v1,
                                 const std::vector<double>& v2);  // radians

    // --- settings and helpers ---
    void setRotationInvariance(bool ignoreRotation);
    // Protractor turns a stroke by at most this many degrees towards a template (0, the
    // default, or anything from 90 up: the closed form's own half turn either way). A letter
    // lying on its side is then not taken for another letter upright.
    void setRotationBound(double degrees);
    double getRotationBound() const { return rotationBound; }  // radians, 0 when unbounded
    // The second look at a Protractor answer (0, the default: none). A c and a backward three
    // are written without the stroke crossing itself; an f's bar or foot loop crosses its stem,
    // and such an f often comes out just nearer a c or a backward three than any f. A stroke
    // read as either that closes a loop of a sixth of its length or more is taken for its
    // nearest f when that f's distance is under `ratio` times the winner's.
    void setCrossingRatio(double ratio);
    double getCrossingRatio() const { return crossingRatio; }
    // Whether a normalised path crosses itself, closing a loop of at least ten segments between
    // every third of its points.
    static bool crossesItself(const Path2D& points);
    Point2D CalcStartUnitVector(const Path2D& points, double index);
    double AngleBetweenUnitVectors(Point2D v1, Point2D v2);  // radians
    double Round(double n, double d);
    double Deg2Rad(double d);  // with pi taken as 3.14
    double Rad2Deg(double r);  // with pi taken as 3.14

    // --- templates and activation ---
    void loadTemplates();
    void addToTemplate(std::string name, Path2D points, bool withReverse);
    int addTemplate(std::string name, Path2D points);
    void activateTemplates(std::vector<std::string> templateNames);
    void activateTemplatesAll();
    void addTemplateToActivateList(std::string name, std::vector<std::string>& list,
                                   bool withReverse);
    bool inTemplates(std::string name, std::vector<std::string> list);

    // --- multistroke ---
    int addMultiStrokesTemplate(std::string name, MultiStrokePath strokes);
    void loadMultistrokeTemplates();
    void activateMultiStrokesTemplates(std::vector<std::string> templateNames);
    void HeapPermute(int n);
    std::vector<Path2D> MakeUnistrokes(MultiStrokePath strokes);
    Path2D UnistrokeTemplate(Path2D points, std::string name);
    Path2D CombineStrokes(MultiStrokePath strokes);
    RecognitionResult Multirecognize(MultiStrokePath strokes, const std::string& method);

    // The built-in drawings, raw (not normalised), in load order: the 41 of the template table
    // (loaded each way round), then the further drawings of the letters (loaded as drawn).
    static std::vector<GestureTemplate> builtInTemplates();

    // Read access for tools and tests.
    const std::vector<MultipleStrokeGestureTemplate>& getMultiStrokeTemplates() const {
        return multiStrokeTemplates;
    }
    const std::vector<GestureTemplate>& getLoadedTemplates() const { return loadedTemplates; }
    const std::vector<GestureTemplate>& getActiveTemplates() const { return activeTemplates; }
    const std::vector<std::vector<GestureTemplate>>& getMultiStrokeUnistrokes() const {
        return multiStrokeUnistrokes;
    }
    const std::vector<std::vector<int>>& getStrokeOrders() const { return strokeOrders; }
    bool getRotationInvariance() const { return rotationInvariant; }
    double getSearchAngleRange() const { return searchAngleRange; }

  private:
    // The answer for a winning name (null: none won) at its distance, scored by the matcher.
    RecognitionResult answer(const std::string* winner, double bestDistance,
                             bool useProtractor) const;

    // optimalCosineDistance without the copies; the matching loops call this. `bound` in
    // radians, 0 for none.
    static double cosineDistance(const std::vector<double>& v1, const std::vector<double>& v2,
                                 double bound);

    // A coarse summary of a Protractor vector: the mean of each block of consecutive points
    // (scaled to an orthonormal basis) and the length of what the means leave out. Two sketches
    // give an upper bound on the cosine similarity of their vectors at any rotation.
    struct Sketch {
        std::vector<double> means;  // x, y per block
        double residual = 0.0;
    };
    static Sketch sketchOf(const std::vector<double>& vector);

    // The Protractor scan over the active templates, visiting the most promising first and
    // skipping those whose bound proves they cannot win. Same answer as the plain scan.
    int bestProtractorMatch(const std::vector<double>& vector, double& bestDistance) const;
    // The answer after the second look (setCrossingRatio) at the winner `best` of the
    // normalised `points`; `bestDistance` follows the answer.
    int secondLook(const Path2D& points, const std::vector<double>& vector, int best,
                   double& bestDistance) const;

    double halfDiagonalLength;
    double searchAngleRange;      // degrees
    double searchAnglePrecision;  // degrees
    double goldenSectionRatio;
    int resampleCount;
    int normalizedSquareSize;
    bool rotationInvariant;
    double rotationBound;  // radians; 0: Protractor's closed form unbounded
    double crossingRatio;  // 0: no second look

    double startAngleIndex;
    double angleSimilarityThreshold;  // radians

    std::vector<int> strokeOrder;
    std::vector<std::vector<int>> strokeOrders;

    std::vector<GestureTemplate> loadedTemplates;
    std::vector<GestureTemplate> activeTemplates;

    std::vector<GestureTemplate> currentUnistrokes;
    std::vector<std::vector<GestureTemplate>> multiStrokeUnistrokes;
    std::vector<MultipleStrokeGestureTemplate> multiStrokeTemplates;
    std::vector<MultipleStrokeGestureTemplate> activeMultiStrokeTemplates;

    // The Protractor vector of each active template, made on activation.
    std::vector<std::vector<double>> activeVectors;
    // What the second look needs of the active templates, made on activation: each one's shape
    // type, and for the f's a coarse summary that proves most of them too far to matter.
    struct SecondLookTable {
        std::vector<int> types;             // per active template (ShapeTypes)
        std::vector<std::size_t> fs;        // the active f's
        std::vector<double> coarse;         // per f: block sums, x and y, over sqrt(block size)
        std::vector<double> residual;       // per f: the length the block sums leave out
        std::size_t length = 0;             // of the vectors summarised; 0: none
    };
    SecondLookTable secondLookTable;
    void rebuildSecondLookTable();
    // The active templates' sketches, block-major ([block][template]) so the bounds of all
    // templates are summed side by side. Rebuilt on activation.
    // The bounds only need to be safe, not exact: they are summed in single precision (four
    // templates a vector instruction) with a slack far above its rounding.
    struct SketchTable {
        std::size_t blocks = 0;
        std::vector<float> x, y;       // blocks * templates
        std::vector<double> residual;  // per template
        bool usable = true;            // false when the vectors differ in length
    };
    SketchTable activeSketches;
    mutable std::vector<float> boundScratch;  // the bound sums of one match, reused
    mutable std::vector<double> boundValues;  // the bounds of one match, reused
    std::vector<double> stepLengths;          // the step lengths of one resampling, reused
    void rebuildSketchTable();
};

}  // namespace DollarRecognizer
