#pragma once

#include "io/writer.h"
#include "survey_simulator/landscape.h"
#include "survey_simulator/survey.h"

namespace quorvel {

// Flies one strip with an oscillating mirror and writes the returns in the order of their time.
class Scanner {
 public:
  // `strip` counts from 0. `blank` is a point of the writer's layout.
  Scanner(const Survey& survey, int strip, const LASpointRecord& blank, LASwriter& writer);

  // False after an error message.
  bool fly();

 private:
  struct Pulse {
    double x;
    double y;
    double lean;  // How far north the beam gets for each metre that it descends.
  };

  bool sweep(int64_t line);
  bool fire(const Pulse& pulse);
  bool record(double x, double y, const Surface& surface, unsigned number, unsigned count);

  const Survey& survey_;
  int strip_;
  Landscape landscape_;
  Dice dice_;
  double spacing_;  // Between lines, and between the pulses of a line.
  LASpointRecord point_;
  LASwriter& writer_;
};

}  // namespace quorvel
