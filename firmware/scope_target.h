/*
 * Scope link, target side: the routines a board calls and the hooks it supplies.
 * The routines are in scope_target.c; see the comment at its top for how to wire them up.
 */
#ifndef SCOPE_TARGET_H
#define SCOPE_TARGET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Link modes: the integrity test of both frames. */
#define SCOPE_MODE_SUM 0 /* 17-byte address frame, 9-byte sample frame, 8-bit sum */
#define SCOPE_MODE_CRC 1 /* 18-byte address frame, 10-byte sample frame, CRC16 */

/* Routines of the firmware. */
void scope_init(void);                /* power-on state: checksum mode, all addresses 0 */
void scope_receive(uint8_t byte);     /* receive interrupt: a byte from the PC, both modes */
void scope_receive_sum(uint8_t byte); /* receive interrupt for a checksum-only board */
void scope_receive_crc(uint8_t byte); /* receive interrupt for a CRC16-only board */
void scope_transmit(void);            /* transmit interrupt: the UART can take the next byte */
void scope_monitor(void);             /* once per sampling period (periodic timer interrupt) */
uint16_t CRC_CHECK(const uint8_t* Buf, uint8_t CRC_CNT); /* CRC16 of the first CRC_CNT bytes */

/* Hooks the board supplies. */
void scope_board_send(uint8_t byte);   /* write the byte to the UART's transmit register */
void scope_board_tx_interrupt(int on); /* enable (1) or disable (0) the transmit interrupt */
/* Only with SCOPE_READ_THROUGH_BOARD: memory access of 1, 2 or 4 bytes at an aligned address. */
uint32_t scope_board_read(uint32_t address, uint8_t size);
void scope_board_write(uint32_t address, uint8_t size, uint32_t value);
/* Only with SCOPE_WRITE_CHECKED_BY_BOARD: 0 refuses the PC's write to the address. */
int scope_board_may_write(uint32_t address);
/* Only where SCOPE_MONITOR_PERIOD_NS is defined as scope_board_period_ns(): a period set at run
 * time. */
uint32_t scope_board_period_ns(void);

/*
 * For a host that runs several targets in one program (the PC's simulated target): all state
 * lives in one block, like a board's RAM. Save it after a call and restore it before the next.
 * A board never needs these.
 */
size_t scope_state_size(void);
void scope_state_save(void* to);
void scope_state_restore(const void* from);

#ifdef __cplusplus
}
#endif

#endif /* SCOPE_TARGET_H */
