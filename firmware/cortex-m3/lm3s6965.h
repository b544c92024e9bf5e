/*
 * The registers of the LM3S6965 that this firmware touches (addresses from the data sheet).
 */
#ifndef LM3S6965_H
#define LM3S6965_H

#include <stdint.h>

#define REG32(address) (*(volatile uint32_t*)(address))

/* System control: clocks. */
#define SYSCTL_RIS REG32(0x400FE050u)
#define SYSCTL_RCC REG32(0x400FE060u)
#define SYSCTL_RCGC1 REG32(0x400FE104u)
#define SYSCTL_RCGC2 REG32(0x400FE108u)

#define SYSCTL_RIS_PLLLRIS (1u << 6)
#define SYSCTL_RCC_MOSCDIS (1u << 0)
#define SYSCTL_RCC_OSCSRC_MASK (3u << 4)
#define SYSCTL_RCC_XTAL_MASK (0xFu << 6)
#define SYSCTL_RCC_XTAL_8MHZ (0xEu << 6)
#define SYSCTL_RCC_BYPASS (1u << 11)
#define SYSCTL_RCC_PWRDN (1u << 13)
#define SYSCTL_RCC_USESYSDIV (1u << 22)
#define SYSCTL_RCC_SYSDIV_MASK (0xFu << 23)
#define SYSCTL_RCC_SYSDIV(divisor) ((uint32_t)((divisor)-1) << 23) /* of the 200 MHz PLL */
#define SYSCTL_RCGC1_UART0 (1u << 0)
#define SYSCTL_RCGC2_GPIOA (1u << 0)

/* GPIO port A: PA0 and PA1 carry UART0. */
#define GPIOA_AFSEL REG32(0x40004420u)
#define GPIOA_DEN REG32(0x4000451Cu)

/* UART0. */
#define UART0_DR REG32(0x4000C000u)
#define UART0_FR REG32(0x4000C018u)
#define UART0_IBRD REG32(0x4000C024u)
#define UART0_FBRD REG32(0x4000C028u)
#define UART0_LCRH REG32(0x4000C02Cu)
#define UART0_CTL REG32(0x4000C030u)
#define UART0_IM REG32(0x4000C038u)
#define UART0_MIS REG32(0x4000C040u)
#define UART0_ICR REG32(0x4000C044u)

#define UART_FR_RXFE (1u << 4)
#define UART_LCRH_WLEN_8 (3u << 5)
#define UART_CTL_UARTEN (1u << 0)
#define UART_CTL_TXE (1u << 8)
#define UART_CTL_RXE (1u << 9)
#define UART_INT_RX (1u << 4)
#define UART_INT_TX (1u << 5)
#define UART_INT_RT (1u << 6)

/* Cortex-M3 core: SysTick and the interrupt controller. */
#define SYSTICK_CTRL REG32(0xE000E010u)
#define SYSTICK_LOAD REG32(0xE000E014u)
#define SYSTICK_VAL REG32(0xE000E018u)
#define SYSTICK_CTRL_ENABLE (1u << 0)
#define SYSTICK_CTRL_TICKINT (1u << 1)
#define SYSTICK_CTRL_CLKSOURCE_CORE (1u << 2)

#define NVIC_ISER0 REG32(0xE000E100u)
#define IRQ_UART0 5

#endif /* LM3S6965_H */
