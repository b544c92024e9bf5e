/*
 * A control loop to tune: the response follows the setpoint by a sixteenth of the difference at
 * every monitor call, a step response that only sampling at the monitor rate shows whole.
 */
#ifndef DEMO_LOOP_H
#define DEMO_LOOP_H

#include <stdint.h>

extern int16_t demo_setpoint; /* 0 at reset; only the PC writes it */
extern int16_t demo_response;

void demo_loop_step(void); /* response += (setpoint - response) / 16 */

#endif /* DEMO_LOOP_H */
