/*
 * Scope link, reference target firmware (portable C99).
 *
 * The PC sends one address frame with four 32-bit target addresses (least significant byte
 * first); from then on the target sends, once per sampling period, a sample frame with the
 * 16-bit values at those addresses (low byte first).
 *
 *   checksum mode   PC -> target  17 bytes: 16 address bytes, sum of bytes 0..15 (8 bits)
 *                   target -> PC   9 bytes:  8 data bytes,    sum of bytes 0..7
 *   CRC16 mode      PC -> target  18 bytes: 16 address bytes, CRC_CHECK(0..15) low, high
 *                   target -> PC  10 bytes:  8 data bytes,    CRC_CHECK(0..7) low, high
 *
 * Wiring it up on a board:
 *   - UART receive interrupt:   scope_receive(received byte);
 *     (a board that speaks one mode only may call scope_receive_sum or scope_receive_crc)
 *   - UART transmit interrupt:  scope_transmit();  (fires when the transmit register is empty)
 *   - periodic timer interrupt: scope_monitor();   (the sampling period, e.g. 1 ms)
 *   - supply scope_board_send() and scope_board_tx_interrupt() for your UART.
 * Give the three interrupts the same priority (or disable the others inside each), so the
 * routines never interrupt one another.
 *
 * Both receivers see every byte, and the target answers in the mode of the address frame it
 * accepted last. When one byte completes a valid frame in both modes, CRC16 wins, because the
 * CRC16 receiver runs second.
 */
#include "scope_target.h"

#include <string.h>

/* Reads the 16-bit value at a target address: a plain pointer read. Where memory is not
 * reachable that way, define SCOPE_READ_THROUGH_BOARD (compiler option) and supply
 * scope_board_read16(); the PC's simulated target does so to read its demo memory map. */
#ifdef SCOPE_READ_THROUGH_BOARD
#define SCOPE_READ16(address) scope_board_read16(address)
#else
#define SCOPE_READ16(address) (*(const volatile uint16_t*)(uintptr_t)(address))
#endif

#define SUM_REQUEST_LENGTH 17
#define CRC_REQUEST_LENGTH 18
#define SUM_REPLY_LENGTH 9
#define CRC_REPLY_LENGTH 10
#define RX_IDLE_RESTART 500 /* monitor periods without a byte that restart reception */

/* The whole state, in one block: on a board simply RAM; a PC host that runs several targets
 * saves and restores it around each call (scope_state_save, scope_state_restore). */
static struct {
    uint8_t rx_sum_buffer[SUM_REQUEST_LENGTH]; /* checksum address frame being received */
    uint8_t rx_sum_count;
    uint8_t rx_crc_buffer[CRC_REQUEST_LENGTH]; /* CRC16 address frame being received */
    uint8_t rx_crc_count;
    uint16_t rx_idle; /* monitor periods since the last received byte */
    uint32_t addr1;   /* the four watched addresses */
    uint32_t addr2;
    uint32_t addr3;
    uint32_t addr4;
    uint8_t mode; /* SCOPE_MODE_SUM or SCOPE_MODE_CRC: the last accepted address frame */
    uint8_t tx_buffer[CRC_REPLY_LENGTH]; /* the sample frame going out */
    uint8_t tx_length;
    uint8_t tx_count; /* bytes of tx_buffer handed to the UART */
    uint8_t tx_busy;  /* 1 from the first byte until the UART has taken the last one */
} scope;

uint16_t CRC_CHECK(const uint8_t* Buf, uint8_t CRC_CNT) {
    uint16_t crc = 0xFFFF;
    uint8_t i;
    uint8_t bit;

    for (i = 0; i < CRC_CNT; i++) {
        crc ^= Buf[i];
        for (bit = 0; bit < 8; bit++) {
            if (crc & 1) {
                crc = (uint16_t)((crc >> 1) ^ 0xA001);
            } else {
                crc = (uint16_t)(crc >> 1);
            }
        }
    }
    return crc;
}

static uint8_t sum8(const uint8_t* buffer, uint8_t count) {
    uint8_t sum = 0;
    uint8_t i;

    for (i = 0; i < count; i++) {
        sum = (uint8_t)(sum + buffer[i]);
    }
    return sum;
}

/* Four bytes, least significant first. */
static uint32_t address_at(const uint8_t* bytes) {
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

static void take_addresses(const uint8_t* frame, uint8_t mode) {
    scope.addr1 = address_at(&frame[0]);
    scope.addr2 = address_at(&frame[4]);
    scope.addr3 = address_at(&frame[8]);
    scope.addr4 = address_at(&frame[12]);
    scope.mode = mode;
}

void scope_init(void) {
    memset(&scope, 0, sizeof scope);
    scope.mode = SCOPE_MODE_SUM;
}

void scope_receive_sum(uint8_t byte) {
    scope.rx_idle = 0;
    scope.rx_sum_buffer[scope.rx_sum_count++] = byte;
    if (scope.rx_sum_count == SUM_REQUEST_LENGTH) {
        scope.rx_sum_count = 0;
        /* A frame that fails the test is dropped; the previous addresses stay. */
        if (sum8(scope.rx_sum_buffer, 16) == scope.rx_sum_buffer[16]) {
            take_addresses(scope.rx_sum_buffer, SCOPE_MODE_SUM);
        }
    }
}

void scope_receive_crc(uint8_t byte) {
    uint16_t crc;

    scope.rx_idle = 0;
    scope.rx_crc_buffer[scope.rx_crc_count++] = byte;
    if (scope.rx_crc_count == CRC_REQUEST_LENGTH) {
        scope.rx_crc_count = 0;
        crc = CRC_CHECK(scope.rx_crc_buffer, 16);
        if (crc == (uint16_t)(scope.rx_crc_buffer[16] | ((uint16_t)scope.rx_crc_buffer[17] << 8))) {
            take_addresses(scope.rx_crc_buffer, SCOPE_MODE_CRC);
        }
    }
}

void scope_receive(uint8_t byte) {
    scope_receive_sum(byte);
    scope_receive_crc(byte); /* second, so CRC16 wins when the byte completes both */
}

void scope_transmit(void) {
    if (scope.tx_count < scope.tx_length) {
        scope_board_send(scope.tx_buffer[scope.tx_count++]);
    } else {
        /* The UART has taken the last byte: the buffer is free for the next frame. */
        scope_board_tx_interrupt(0);
        scope.tx_busy = 0;
    }
}

static void put_value(uint8_t channel, uint16_t value) {
    scope.tx_buffer[2 * channel] = (uint8_t)(value & 0xFF);
    scope.tx_buffer[2 * channel + 1] = (uint8_t)(value >> 8);
}

void scope_monitor(void) {
    uint16_t crc;

    /* A frame cut short (noise, a PC that stopped half-way) must not shift every later one. */
    if (scope.rx_idle < RX_IDLE_RESTART) {
        scope.rx_idle++;
        if (scope.rx_idle == RX_IDLE_RESTART) {
            scope.rx_sum_count = 0;
            scope.rx_crc_count = 0;
        }
    }

    /* A slow line cannot carry a frame every period: skip this sample rather than overwrite
     * a frame that is still going out. */
    if (scope.tx_busy) {
        return;
    }

    put_value(0, SCOPE_READ16(scope.addr1));
    put_value(1, SCOPE_READ16(scope.addr2));
    put_value(2, SCOPE_READ16(scope.addr3));
    put_value(3, SCOPE_READ16(scope.addr4));
    if (scope.mode == SCOPE_MODE_CRC) {
        crc = CRC_CHECK(scope.tx_buffer, 8);
        scope.tx_buffer[8] = (uint8_t)(crc & 0xFF);
        scope.tx_buffer[9] = (uint8_t)(crc >> 8);
        scope.tx_length = CRC_REPLY_LENGTH;
    } else {
        scope.tx_buffer[8] = sum8(scope.tx_buffer, 8);
        scope.tx_length = SUM_REPLY_LENGTH;
    }

    /* Start with the first byte; the transmit interrupt sends the rest. */
    scope.tx_busy = 1;
    scope.tx_count = 1;
    scope_board_send(scope.tx_buffer[0]);
    scope_board_tx_interrupt(1);
}

size_t scope_state_size(void) {
    return sizeof scope;
}

void scope_state_save(void* to) {
    memcpy(to, &scope, sizeof scope);
}

void scope_state_restore(const void* from) {
    memcpy(&scope, from, sizeof scope);
}
