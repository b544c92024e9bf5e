/*
 * Advances the demo variables one step per call: a frame counter, a triangle bouncing between the
 * peaks, a climbing position, motor values and ADC ramps.
 */
#include "demo.h"

uint16_t demo_frame_counter;
int16_t demo_triangle;
int32_t demo_position;
struct demo_motor demo_motor;
int16_t demo_adc[DEMO_ADC_CHANNELS];

static int16_t triangle_direction = DEMO_TRIANGLE_STEP;

void demo_step(void) {
    int channel;

    demo_frame_counter++;

    /* Turning before the step keeps the triangle within ±PEAK: at 10000 going up, 10100 would
       exceed it, so it goes to 9900 instead. */
    if (demo_triangle + triangle_direction > DEMO_TRIANGLE_PEAK ||
        demo_triangle + triangle_direction < -DEMO_TRIANGLE_PEAK) {
        triangle_direction = (int16_t)-triangle_direction;
    }
    demo_triangle = (int16_t)(demo_triangle + triangle_direction);

    demo_position += DEMO_POSITION_STEP;
    demo_motor.speed = (int16_t)(demo_triangle / 2);
    demo_motor.current = (int16_t)-demo_triangle;
    for (channel = 0; channel < DEMO_ADC_CHANNELS; channel++) {
        demo_adc[channel] = (int16_t)(1000 * channel + (demo_frame_counter & 0xFF));
    }
}
