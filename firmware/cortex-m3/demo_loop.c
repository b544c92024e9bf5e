/*
 * Moves the response a sixteenth of the way toward the setpoint at each call.
 */
#include "demo_loop.h"

int16_t demo_setpoint;
int16_t demo_response;

void demo_loop_step(void) {
    /* Division truncates toward zero, so the response stops up to 15 away from the setpoint. */
    demo_response = (int16_t)(demo_response + (demo_setpoint - demo_response) / 16);
}
