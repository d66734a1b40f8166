'use strict';
const EARTH_KM = 6371;
// No two points on the globe are farther apart than this.
const HALF_CIRCUMFERENCE_KM = Math.PI * EARTH_KM;

function distanceKm(lat1, lon1, lat2, lon2) {
  const rad = Math.PI / 180;
  const a = Math.sin(((lat2 - lat1) * rad) / 2) ** 2
    + Math.cos(lat1 * rad) * Math.cos(lat2 * rad) * Math.sin(((lon2 - lon1) * rad) / 2) ** 2;
  return 2 * EARTH_KM * Math.asin(Math.min(1, Math.sqrt(a)));
}

function unitVector(lat, lon) {
  const rad = Math.PI / 180;
  return { x: Math.cos(lat * rad) * Math.cos(lon * rad), y: Math.cos(lat * rad) * Math.sin(lon * rad), z: Math.sin(lat * rad) };
}

module.exports = { distanceKm, unitVector, EARTH_KM, HALF_CIRCUMFERENCE_KM };
