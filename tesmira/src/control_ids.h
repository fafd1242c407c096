// Ids of dialog 101 and of the controls that the calculator addresses.
#pragma once

namespace tesmira {

inline constexpr int kCalculatorDialog = 101;

inline constexpr int kExitButton = 8;

inline constexpr int kPressureField = 1000;
inline constexpr int kVolumeField = 1001;
inline constexpr int kVolumeRatioField = 1002;

inline constexpr int kVoField = 1008;
inline constexpr int kKoField = 1010;
inline constexpr int kKpField = 1012;
inline constexpr int kKppField = 1031;

// Type buttons for types 1 to 4, order buttons for orders 2 to 4.
inline constexpr int kMurnaghanButton = 1021;
inline constexpr int kBirchMurnaghanButton = 1022;
inline constexpr int kVinetButton = 1023;
inline constexpr int kNaturalStrainButton = 1024;
inline constexpr int kOrder2Button = 1025;
inline constexpr int kOrder3Button = 1026;
inline constexpr int kOrder4Button = 1027;

inline constexpr int kPrecisionField = 1038;
inline constexpr int kPrecisionUpDown = 1039;

inline constexpr int kStrainField = 1043;
inline constexpr int kNormalisedPressureField = 1044;
inline constexpr int kBulkModulusField = 1047;
inline constexpr int kBulkModulusDerivativeField = 1049;

}  // namespace tesmira
