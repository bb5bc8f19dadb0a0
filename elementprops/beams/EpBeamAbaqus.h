// Converted section outlines: beam regions prepared for the Abaqus solver
// carry their section as a code 1001 to 1009 and property words holding the
// solver's section parameters. Each code is drawn as a standard section type
// or as a shape of its own, for the beam display.
#pragma once

constexpr int EP_STS_ABQ_CODE = 29005003;   // code outside 1001 to 1009 (1008 where an outline is drawn)
constexpr int EP_STS_ABQ_WORDS = 29005005;  // the region's words do not fit the code
constexpr int EP_ABQ_MAX_WORDS = 8;

// Outline point count and loop count of the code's section for the chord
// tolerance; code 1009 reads the region's wall segments.
int EpBeamAbaqusPointCount(int code, int regionId, float tolerance, int* count, int* loops);
// The beam display of a converted section: as BLGetPlotPointsOpt, with
// the section drawn from region regionId's words.
int EpBeamAbaqusPlotPoints(int regionId, int code, int entityType, int elementId, int stations, const float* u,
                           int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                           int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions);
int EpBeamAbaqusArbitraryPlotPoints(int regionId, int code, int entityType, int elementId, int stations, const float* u,
                                    int frameOption, int pointCount, int loopCount, int offsetFlag, float* points,
                                    int* loopCounts, float* firstAxis, float* secondAxis, float* stationPositions);
// The outline of one station from the word values w1..wn of the code.
int EpBeamAbaqusStationOutline(int code, const float* values, int pointCount, int loopCount, float* points,
                               int* loopCounts);
// Dimension pairs (kind, value) of the code's words: kind 3 with the real of
// a value of positive data type, else kind 7 with the word's field id.
int EpBeamAbaqusReadWords(int regionId, int code, int* pairCount, int* kinds, float* values);
int EpBeamAbaqusReadWordValues(int pairCount, const int* words, int regionId, int* countRead, int* kinds,
                               float* values);
// Wall segments of code 1009: x (negated) and y of the points, thickness of
// each segment; *segments = point count - 1. Buffers hold maxPoints values.
int EpBeamAbaqusArbitraryData(int regionId, int maxPoints, int* segments, float* x, float* y, float* thickness);
// Values of the first independent variable of the one-dimensional table
// field of the word (at most maxValues).
int EpBeamAbaqusTableValues(int regionId, int word, int maxValues, int* count, float* values);
int EpBeamAbaqusSegmentCount(int segments, const float* x, const float* y, const float* thickness, int* valid);
// One closed rectangle of 5 points per valid segment, loop counts 5.
int EpBeamAbaqusSegmentOutline(int segments, const float* x, const float* y, const float* thickness, float* points,
                               int* loopCounts);

// Arctangent of a single real, computed in double precision.
float MathAtanF(float x);
float MathAtanF2(float x);
