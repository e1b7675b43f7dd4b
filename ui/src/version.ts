export const APP_VERSION = '3.6.0';
