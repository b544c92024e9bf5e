/*
 * The reference firmware on an LM3S6965 board: UART0 at 115200 baud, 8N1, driven by its
 * interrupt; SysTick as the sampling period (1 ms unless SAMPLE_RATE_HZ says otherwise). Both
 * interrupts keep their reset priority, the same for both, so the scope routines never
 * interrupt one another. With DEMO_LOOP the demo's control loop runs at every monitor call.
 */
#include "demo.h"
#include "lm3s6965.h"
#include "scope_target.h"
#ifdef DEMO_LOOP
#include "demo_loop.h"
#endif

#define SYSTEM_CLOCK_HZ 50000000u
#define BAUD_RATE 115200u
#ifndef SAMPLE_RATE_HZ
#define SAMPLE_RATE_HZ 1000u
#endif

static volatile uint8_t frame_started;

/* The 200 MHz PLL from the board's 8 MHz crystal, divided by 4. */
static void clock_init(void) {
    uint32_t rcc = SYSCTL_RCC;

    /* Run from the raw oscillator while the PLL starts. */
    rcc = (rcc | SYSCTL_RCC_BYPASS) & ~SYSCTL_RCC_USESYSDIV;
    SYSCTL_RCC = rcc;
    rcc &= ~(SYSCTL_RCC_XTAL_MASK | SYSCTL_RCC_OSCSRC_MASK | SYSCTL_RCC_PWRDN | SYSCTL_RCC_MOSCDIS |
             SYSCTL_RCC_SYSDIV_MASK);
    rcc |= SYSCTL_RCC_XTAL_8MHZ | SYSCTL_RCC_SYSDIV(4) | SYSCTL_RCC_USESYSDIV;
    SYSCTL_RCC = rcc;
    while ((SYSCTL_RIS & SYSCTL_RIS_PLLLRIS) == 0) {
    }
    SYSCTL_RCC = rcc & ~SYSCTL_RCC_BYPASS;
}

static void uart_init(void) {
    /* Baud divisor in 1/64ths: clock / (16 * baud), rounded. */
    const uint32_t divisor64 = (8u * SYSTEM_CLOCK_HZ / BAUD_RATE + 1u) / 2u;

    SYSCTL_RCGC1 |= SYSCTL_RCGC1_UART0;
    SYSCTL_RCGC2 |= SYSCTL_RCGC2_GPIOA;
    GPIOA_AFSEL |= 0x3u;
    GPIOA_DEN |= 0x3u;

    UART0_CTL = 0;
    UART0_IBRD = divisor64 / 64u;
    UART0_FBRD = divisor64 % 64u;
    /* FIFOs off: the transmit interrupt fires when the one transmit register is empty, which
     * is what scope_transmit() expects. */
    UART0_LCRH = UART_LCRH_WLEN_8;
    UART0_ICR = UART_INT_RX | UART_INT_TX | UART_INT_RT;
    UART0_IM = UART_INT_RX;
    UART0_CTL = UART_CTL_UARTEN | UART_CTL_TXE | UART_CTL_RXE;
    NVIC_ISER0 = 1u << IRQ_UART0;
}

static void systick_init(void) {
    SYSTICK_LOAD = SYSTEM_CLOCK_HZ / SAMPLE_RATE_HZ - 1u;
    SYSTICK_VAL = 0;
    SYSTICK_CTRL = SYSTICK_CTRL_CLKSOURCE_CORE | SYSTICK_CTRL_TICKINT | SYSTICK_CTRL_ENABLE;
}

void scope_board_send(uint8_t byte) {
    UART0_DR = byte;
}

void scope_board_tx_interrupt(int on) {
    if (on) {
        UART0_IM |= UART_INT_TX;
        frame_started = 1; /* the monitor routine starts each frame this way */
    } else {
        UART0_IM &= ~UART_INT_TX;
    }
}

void UART0_Handler(void) {
    const uint32_t pending = UART0_MIS;

    UART0_ICR = pending;
    while ((UART0_FR & UART_FR_RXFE) == 0) {
        scope_receive((uint8_t)UART0_DR);
    }
    if (pending & UART_INT_TX) {
        scope_transmit();
    }
}

void SysTick_Handler(void) {
    scope_monitor();
#ifdef DEMO_LOOP
    demo_loop_step();
#endif
    if (frame_started) {
        frame_started = 0;
        demo_step();
    }
}

int main(void) {
    clock_init();
    scope_init();
    uart_init();
    systick_init();
    for (;;) {
        __asm__ volatile("wfi");
    }
}
