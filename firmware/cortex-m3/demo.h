/*
 * Variables to watch, of the types a firmware usually has. Each step of demo_step() is one
 * frame sent, so every frame shows the next step whatever the pace of the line: a gap in
 * demo_frame_counter on the PC side is a lost frame, and the other values follow from it.
 */
#ifndef DEMO_H
#define DEMO_H

#include <stdint.h>

#define DEMO_TRIANGLE_STEP 100
#define DEMO_TRIANGLE_PEAK 10000 /* the triangle runs between -PEAK and +PEAK */
#define DEMO_POSITION_STEP 1000
#define DEMO_ADC_CHANNELS 4

struct demo_motor {
    int16_t speed;   /* half the triangle */
    int16_t current; /* the triangle, negated */
};

extern uint16_t demo_frame_counter; /* one step per frame sent */
extern int16_t demo_triangle;
extern int32_t demo_position; /* DEMO_POSITION_STEP per frame: the low half wraps often */
extern struct demo_motor demo_motor;
extern int16_t demo_adc[DEMO_ADC_CHANNELS]; /* sawtooth ramps, each offset by 1000 */

void demo_step(void);

#endif /* DEMO_H */
